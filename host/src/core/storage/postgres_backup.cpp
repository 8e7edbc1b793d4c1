/*
 * Copies records, calculations and saved standards from the server into memory and back again.
 * backupRows tests every record's JSON as it reads; restoreFromBackup takes a backup already
 * checked and writes in a fixed order: deletions first when replacing, then calculations, then
 * records. The order matters because ids and names are looked up after the deletions. Changed
 * groups are announced through notifyChange, whose messages go out with the commit.
 */
#include "storage/postgres_storage.hpp"

// Backups of the shared server's data: read from one snapshot, and restored in one transaction so
// that a failure half-way leaves the server as it was.

#include "storage/kept_keys.hpp"
#include "storage/stored_json.hpp"

namespace verimora {

namespace {

// The single quotes belong to the constant, as it is pasted into to_char. T and Z are plain
// letters in it, so the Z is true only because the queries first convert to UTC: 08:15:30.250 at
// +03 comes out as 05:15:30.250Z.
constexpr const char* kUtc = "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'";

}  // namespace

// A null `plant` makes `$1::text IS NULL` true and takes in every plant's records; calculations
// and standards are read whatever `plant` is.
PostgresStorage::BackupRows PostgresStorage::backupRows(const PgParam& plant) const {
  constexpr std::string_view action = "Sunucudaki veriler yedeklenemedi";
  BackupRows read;
  const auto& server = connection();
  server.transaction(action, [&] {
    // One snapshot: records, calculations and standards of one moment, whatever others write meanwhile.
    server.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY", {}, action);
    const auto records = server.exec(
        std::string("SELECT id, to_char(date, 'YYYY-MM-DD'), shift, to_char(created_at AT TIME ZONE 'UTC', ") + kUtc +
            "), summary, payload, plant, computer FROM verimora_records WHERE ($1::text IS NULL OR plant = $1) "
            "ORDER BY date, created_at, saved_order",
        {plant}, action);
    read.records.reserve(static_cast<std::size_t>(records.count()));
    for (int row = 0; row < records.count(); ++row) {
      // Columns are taken by position, so this list and the SELECT must change together.
      read.records.push_back({std::string(records.text(row, 0)),
                              std::string(records.text(row, 1)),
                              std::string(records.text(row, 2)),
                              std::string(records.text(row, 3)),
                              std::string(records.text(row, 4)),
                              std::string(records.text(row, 5)),
                              {std::string(records.text(row, 6)), std::string(records.text(row, 7))}});
      const auto& record = read.records.back();
      // accept only tests the syntax, so the texts go into the backup unchanged; one broken record
      // ends the whole backup rather than leaving a gap in it.
      if (!nlohmann::json::accept(record.summaryJson) || !nlohmann::json::accept(record.payloadJson)) {
        throw DatabaseError(std::string(action) + ": " + record.date + " tarihli kayıt bozuk");
      }
    }
    const auto scenarios = server.exec(std::string("SELECT id, name, to_char(updated_at AT TIME ZONE 'UTC', ") + kUtc +
                                           "), payload FROM verimora_scenarios ORDER BY name COLLATE \"C\", id",
                                       {}, action);
    for (int row = 0; row < scenarios.count(); ++row) {
      read.scenarios.push_back({std::string(scenarios.text(row, 0)), std::string(scenarios.text(row, 1)),
                                std::string(scenarios.text(row, 2)), readStoredJson(scenarios.text(row, 3))});
    }
    const auto saved =
        server.exec("SELECT value FROM verimora_values WHERE key = $1", {std::string(kStandardsSavedKey)}, action);
    if (saved.count() > 0) read.savedStandards = readStoredJson(saved.text(0, 0));
  });
  return read;
}

RestoreOutcome PostgresStorage::restoreFromBackup(const CheckedBackup& backup, RestoreMode mode, const PgParam& plant,
                                                  const RestoreProgress& progress,
                                                  const std::function<void()>& beforeCommit) {
  constexpr std::string_view action = "Sunucuya geri yükleme yapılamadı";
  RestoreOutcome outcome;
  const auto& server = connection();
  server.transaction(action, [&] {
    // A merge skips this block, so the server keeps its rows and its saved standards. A replace
    // clears the records of `plant`, or of all plants when it is null, but removes the
    // calculations entirely, since they carry no plant.
    if (mode == RestoreMode::Replace) {
      server.exec("DELETE FROM verimora_records WHERE ($1::text IS NULL OR plant = $1)", {plant}, action);
      server.exec("DELETE FROM verimora_scenarios", {}, action);
      const auto saved = backup.values.find(std::string(kStandardsSavedKey));
      // A backup without saved standards removes the server's; otherwise the row gets a new number
      // from the sequence, so a putIfVersion holding the old one no longer matches.
      if (saved == backup.values.end()) {
        server.exec("DELETE FROM verimora_values WHERE key = $1", {std::string(kStandardsSavedKey)}, action);
      } else {
        server.exec(
            "INSERT INTO verimora_values (key, value, version) VALUES ($1, $2, nextval('verimora_value_versions')) "
            "ON CONFLICT (key) DO UPDATE SET value = excluded.value, version = excluded.version, "
            "updated_at = clock_timestamp()",
            {std::string(kStandardsSavedKey), storedJson(saved->second, action)}, action);
      }
      notifyChange("values", action);
    }

    // Calculations: an identity the server holds is skipped, a name it holds gets " (yedek)".
    std::vector<std::string> taken;
    // Read after the deletions, which this transaction already sees, so names just removed do not
    // force a rename.
    const auto names = server.exec("SELECT name FROM verimora_scenarios", {}, action);
    for (int row = 0; row < names.count(); ++row) taken.emplace_back(names.text(row, 0));
    std::vector<const StoredScenario*> fresh;
    std::vector<std::string> incoming;
    for (const auto& scenario : backup.scenarios) {
      if (server.exec("SELECT 1 FROM verimora_scenarios WHERE id = $1", {scenario.id}, action).count() > 0) {
        ++outcome.scenariosSkipped;
        continue;
      }
      fresh.push_back(&scenario);
      incoming.push_back(scenario.name);
    }
    const auto chosen = mergedScenarioNames(taken, incoming);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      server.exec("INSERT INTO verimora_scenarios (id, name, updated_at, payload) VALUES ($1, $2, $3::timestamptz, $4)",
                  {fresh[i]->id, chosen[i], fresh[i]->updatedAt, storedJson(fresh[i]->payload, action)}, action);
      ++outcome.scenariosAdded;
      if (chosen[i] != fresh[i]->name) ++outcome.scenariosRenamed;
    }
    notifyChange("scenarios", action);

    // The records' own texts, checked when the file was read; an identity the server holds is skipped.
    std::size_t done = 0;
    for (const auto& record : backup.records) {
      // A given plant takes over the records wherever they came from; without one a record keeps
      // its own plant, and one that names none goes to identity_.plant.
      const std::string& owner = plant ? *plant : record.origin.plant.empty() ? identity_.plant : record.origin.plant;
      const std::string& computer = record.origin.computer.empty() ? identity_.computer : record.origin.computer;
      // A held id is left as it stands, even if the contents differ. This can also happen after
      // replacing one plant, when another plant's record has the id.
      const auto inserted = server.exec(
          "INSERT INTO verimora_records (id, plant, computer, date, shift, created_at, summary, payload) "
          "VALUES ($1, $2, $3, $4::date, $5, $6::timestamptz, $7, $8) ON CONFLICT (id) DO NOTHING",
          {record.id, owner, computer, record.date, record.shift, record.createdAt,
           std::string(backup.summaryOf(record)), std::string(backup.payloadOf(record))},
          action);
      if (inserted.affected() > 0) {
        ++outcome.recordsAdded;
      } else {
        ++outcome.recordsSkipped;
      }
      // Reports at each 256th record and at the last: 600 records give 256, 512 and 600, an empty
      // backup nothing.
      if (progress && (++done % 256 == 0 || done == backup.records.size())) progress(done);
    }
    notifyChange("records", action);
    // If beforeCommit throws, the transaction rolls back and the deletions above are undone too.
    if (beforeCommit) beforeCommit();
  });
  return outcome;
}

}  // namespace verimora

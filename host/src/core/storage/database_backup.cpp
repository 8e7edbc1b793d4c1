/*
 * Gathers kept values, scenarios and records into one backup text, and writes such a backup back
 * into the database. restoreBackup runs the restore helpers inside one commitWrite callback, on
 * the connection it passes them; they count what was added, skipped or renamed in a shared
 * RestoreOutcome. Replace empties the tables and rewrites the values first, then both modes go
 * through the same scenario and record steps, which pass over ids already present.
 */
#include "platform/file_system.hpp"
#include "storage/database_parts.hpp"

// The backup document read from one moment of the database, and a restore written in one transaction
// after a safety copy, so a failed restore changes nothing.

#include "text/json_document.hpp"

#include <map>

namespace verimora {

using namespace database_parts;

// What is called between BEGIN and the end of this method must not begin a transaction of its own,
// as SQLite refuses a nested BEGIN.
std::string Database::backupDocument(std::string_view programVersion, std::string_view createdAt) const {
  constexpr std::string_view action = "Yedek hazırlanamadı";
  // One read transaction, so the values, scenarios and records are of one moment.
  execute(connection(), "BEGIN", action);
  // Ends the read on every way out, the throw for a damaged record included; a transaction left
  // open would make the next BEGIN on this connection fail. A destructor must not throw, so the
  // result of COMMIT is ignored.
  struct EndRead {
    sqlite3* database;
    ~EndRead() { sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr); }
  } endRead{connection()};
  std::map<std::string, nlohmann::json> values;
  for (const auto key : kBackupValueKeys) {
    // An absent key is left out of the backup rather than written as null.
    if (auto value = get(key)) values.emplace(std::string(key), std::move(*value));
  }
  std::vector<RecordTexts> records;
  Statement select(connection(),
                   "SELECT " + std::string(kStoredColumns) + " FROM records ORDER BY date, created_at, rowid", action);
  while (select.step()) {
    // Copied into strings, because SQLite's column text does not outlast the next step.
    records.push_back({std::string(select.columnText(0)),
                       std::string(select.columnText(1)),
                       std::string(select.columnText(2)),
                       std::string(select.columnText(3)),
                       std::string(select.columnText(4)),
                       std::string(select.columnText(5)),
                       {}});
    const auto& record = records.back();
    // accept() only tests the syntax, without throwing. One damaged record stops the whole backup,
    // and the message gives its date so that the user can find it.
    if (!nlohmann::json::accept(record.summaryJson) || !nlohmann::json::accept(record.payloadJson)) {
      throw DatabaseError(std::string(action) + ": " + record.date + " tarihli kayıt bozuk");
    }
  }
  return backupDocumentText(programVersion, createdAt, values, scenarios(), records);
}

static_assert(kMaxBackupPartBytes == Database::kMaxValueBytes, "a backup holds no part the database cannot keep");

namespace {

constexpr std::string_view kRestoreAction = "Geri yükleme yapılamadı";

void restoreValues(sqlite3* database, const CheckedBackup& backup) {
  // Each key of the list is deleted first, so one the backup lacks ends up absent instead of
  // keeping its old value. Keys outside the list are not deleted.
  for (const auto key : kBackupValueKeys) {
    Statement erase(database, "DELETE FROM kv WHERE key = ?1", kRestoreAction);
    erase.bindText(1, key);
    erase.step();
  }
  for (const auto& [key, value] : backup.values) {
    writeKeptValue(database, key, storedJson(value, kRestoreAction), kRestoreAction);
  }
}

// Works in two passes: first it sorts out which scenarios have a new id, then it settles their
// names together and inserts them. `fresh` points into `backup`, which must stay unchanged
// meanwhile.
void restoreScenarios(sqlite3* database, const CheckedBackup& backup, RestoreOutcome& outcome) {
  std::vector<std::string> takenNames;
  std::vector<const StoredScenario*> fresh;
  {
    Statement names(database, "SELECT name FROM scenarios", kRestoreAction);
    while (names.step()) takenNames.emplace_back(names.columnText(0));
    Statement exists(database, "SELECT 1 FROM scenarios WHERE id = ?1", kRestoreAction);
    for (const auto& scenario : backup.scenarios) {
      exists.reset();
      exists.bindText(1, scenario.id);
      if (exists.step()) {
        ++outcome.scenariosSkipped;
      } else {
        fresh.push_back(&scenario);
      }
    }
  }
  std::vector<std::string> incomingNames;
  for (const auto* scenario : fresh) incomingNames.push_back(scenario->name);
  // Only the names of new scenarios go in, so a skipped one cannot cause a rename. The result is
  // read by index: with five scenarios and two ids already present, names[0] to names[2] belong to
  // fresh[0] to fresh[2].
  const auto names = mergedScenarioNames(takenNames, incomingNames);
  Statement insertScenario(database, "INSERT INTO scenarios (id, name, updated_at, payload) VALUES (?1, ?2, ?3, ?4)",
                           kRestoreAction);
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    insertScenario.reset();
    insertScenario.bindText(1, fresh[i]->id);
    insertScenario.bindText(2, names[i]);
    // The time from the backup is kept, not the time of the restore.
    insertScenario.bindText(3, fresh[i]->updatedAt);
    // Held in a variable so that the text lives until step() has run.
    const auto payloadText = storedJson(fresh[i]->payload, kRestoreAction);
    insertScenario.bindText(4, payloadText);
    insertScenario.step();
    ++outcome.scenariosAdded;
    if (names[i] != fresh[i]->name) ++outcome.scenariosRenamed;
  }
}

// The records' own texts, as the backup holds them: checked when it was read, never written out again.
void restoreRecords(sqlite3* database, const CheckedBackup& backup, RestoreOutcome& outcome,
                    const RestoreProgress& progress) {
  // Only a repeated id is passed over; a row that breaks another constraint still fails and ends
  // the restore.
  Statement insertRecord(database,
                         "INSERT INTO records (id, date, shift, created_at, summary, payload) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (id) DO NOTHING",
                         kRestoreAction);
  // Counts skipped records too, so it reaches the total: 600 records report 256, 512 and 600. An
  // empty list reports nothing. The last report comes before the commit, so it does not yet mean
  // success.
  std::size_t done = 0;
  for (const auto& record : backup.records) {
    insertRecord.reset();
    insertRecord.bindText(1, record.id);
    insertRecord.bindText(2, record.date);
    insertRecord.bindText(3, record.shift);
    insertRecord.bindText(4, record.createdAt);
    insertRecord.bindText(5, backup.summaryOf(record));
    insertRecord.bindText(6, backup.payloadOf(record));
    insertRecord.step();
    // An insert that met an existing id changes 0 rows, which tells skipped from added.
    if (sqlite3_changes(database) > 0) {
      ++outcome.recordsAdded;
    } else {
      ++outcome.recordsSkipped;
    }
    // Told now and then: the count is read from another thread.
    if (progress && (++done % 256 == 0 || done == backup.records.size())) progress(done);
  }
}

}  // namespace

RestoreOutcome Database::restoreBackup(const CheckedBackup& backup, RestoreMode mode, RestoreProgress progress) {
  RestoreOutcome outcome;
  try {
    // Taken before the write transaction begins, so a failure here can truthfully say that nothing
    // changed.
    outcome.safetyCopy = platform::utf8Path(writeSafetyCopy());
  } catch (const DatabaseError& error) {
    throw BackupError(std::string(kRestoreAction) + ": güvenlik kopyası alınamadı, hiçbir şey değişmedi (" +
                      error.what() + ")");
  }
  try {
    commitWrite(kRestoreAction, [&](sqlite3* database) {
      // The tables must be emptied before the shared steps below, or old ids would make them skip
      // the backup's rows.
      if (mode == RestoreMode::Replace) {
        execute(database, "DELETE FROM records", kRestoreAction);
        execute(database, "DELETE FROM scenarios", kRestoreAction);
        // A merge keeps this computer's product values.
        restoreValues(database, backup);
      }
      restoreScenarios(database, backup, outcome);
      restoreRecords(database, backup, outcome, progress);
    });
  } catch (const std::exception& error) {
    // Catches any std::exception, one thrown by `progress` included, and adds the path of the
    // safety copy. The counts gathered so far are dropped with the outcome.
    throw BackupError(std::string(error.what()) +
                      ". Hiçbir değişiklik uygulanmadı; güvenlik kopyası: " + outcome.safetyCopy);
  }
  return outcome;
}

}  // namespace verimora

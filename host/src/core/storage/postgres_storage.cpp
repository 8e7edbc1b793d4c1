/*
 * Keeps records, scenarios and versioned values in PostgreSQL tables through one
 * PostgresConnection. connection() opens it at first use and lets ensureSchema create or upgrade
 * the tables before anything else runs. Writes turn their JSON into text, run in a transaction and
 * call notifyChange inside it, so other computers hear of a change exactly when it is committed.
 * Because transaction may run its work a second time, the lambdas here assign their results
 * instead of adding to them. Conflicts between computers are settled by primary keys, row locks
 * and version numbers.
 */
#include "storage/postgres_storage.hpp"

#include "records/record_commands.hpp"
#include "storage/postgres_watcher.hpp"
#include "storage/stored_json.hpp"
#include "text/json_document.hpp"

#include <cstdlib>

namespace verimora {

namespace {

// One number for the program's schema lock, the same in every copy of the program.
constexpr const char* kSchemaLock = "7265676973747279";

// Each step brings the schema from the version before it; all run in one transaction.
constexpr const char* kSchemaSteps[] = {
    R"SQL(
CREATE TABLE verimora_records (
  id text PRIMARY KEY,
  plant text NOT NULL,
  computer text NOT NULL,
  date date NOT NULL,
  shift text NOT NULL,
  created_at timestamptz NOT NULL DEFAULT clock_timestamp(),
  saved_order bigint GENERATED ALWAYS AS IDENTITY,
  version integer NOT NULL DEFAULT 1,
  summary text NOT NULL,
  payload text NOT NULL
);
CREATE INDEX verimora_records_by_date ON verimora_records (date, created_at, saved_order);
CREATE INDEX verimora_records_by_plant ON verimora_records (plant, date, created_at, saved_order);
CREATE TABLE verimora_scenarios (
  id text PRIMARY KEY,
  name text NOT NULL UNIQUE,
  updated_at timestamptz NOT NULL,
  version integer NOT NULL DEFAULT 1,
  payload text NOT NULL
);
)SQL",
    R"SQL(
CREATE SEQUENCE verimora_value_versions;
CREATE TABLE verimora_values (
  key text PRIMARY KEY,
  value text NOT NULL,
  version bigint NOT NULL,
  updated_at timestamptz NOT NULL DEFAULT clock_timestamp()
);
)SQL",
};

// listedFromRow reads these six columns by position. kStoredColumns repeats them in the same order
// and adds the payload as column 6, so one reader serves both lists; a new column has to keep
// those positions.
constexpr const char* kListedColumns =
    "id, to_char(date, 'YYYY-MM-DD'), shift, "
    "to_char(created_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), summary, plant";
constexpr const char* kStoredColumns =
    "id, to_char(date, 'YYYY-MM-DD'), shift, "
    "to_char(created_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), summary, plant, payload";

ListedRecord listedFromRow(const PgRows& rows, int row) {
  return ListedRecord{std::string(rows.text(row, 0)), std::string(rows.text(row, 1)), std::string(rows.text(row, 2)),
                      std::string(rows.text(row, 3)), std::string(rows.text(row, 4)), std::string(rows.text(row, 5))};
}

// The payload is parsed here and not in the lists, so a damaged one does not stop a listing. The
// parser's error becomes a DatabaseError with the record's date, which tells the user which record
// is meant.
StoredRecord storedFromRow(const PgRows& rows, int row, std::string_view action) {
  StoredRecord record{listedFromRow(rows, row), nullptr};
  try {
    record.payload = readStoredJson(rows.text(row, 6));
  } catch (const DocumentError&) {
    throw DatabaseError(std::string(action) + ": " + record.date + " tarihli kayıt bozuk");
  }
  return record;
}

// With `forUpdate` the row stays locked until the transaction ends, so it has a use only inside
// one; a plain read takes no such lock. An unknown id gives nullopt rather than an error.
std::optional<StoredRecord> selectRecord(const PostgresConnection& connection, std::string_view id,
                                         std::string_view action, bool forUpdate = false) {
  const auto rows = connection.exec(std::string("SELECT ") + kStoredColumns + " FROM verimora_records WHERE id = $1" +
                                        (forUpdate ? " FOR UPDATE" : ""),
                                    {std::string(id)}, action);
  if (rows.count() == 0) return std::nullopt;
  return storedFromRow(rows, 0, action);
}

// Read by position in scenariosFrom, both after SELECT and after RETURNING in putScenarioRows.
constexpr const char* kScenarioColumns =
    "id, name, to_char(updated_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), payload";

std::vector<StoredScenario> scenariosFrom(const PgRows& rows) {
  std::vector<StoredScenario> found;
  for (int row = 0; row < rows.count(); ++row) {
    found.push_back({std::string(rows.text(row, 0)), std::string(rows.text(row, 1)), std::string(rows.text(row, 2)),
                     readStoredJson(rows.text(row, 3))});
  }
  return found;
}

// A range's end as a day the server takes: callers close a month with its 31st, as the dates compare
// as text, so a day past the month's end becomes its last day.
std::string dayWithinItsMonth(std::string_view date) {
  // "2023-02-31" becomes "2023-02-28", and "2024-02-31" becomes "2024-02-29". By the century rule
  // February has 28 days in 1900 and 29 in 2000. A text that is not ten characters long, or whose
  // month is not 1 to 12, is returned unchanged and left for the server's date cast to judge.
  std::string day(date);
  if (day.size() != 10) return day;
  const int year = std::atoi(day.substr(0, 4).c_str());
  const int month = std::atoi(day.substr(5, 2).c_str());
  const int dayOfMonth = std::atoi(day.substr(8, 2).c_str());
  if (month < 1 || month > 12) return day;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (dayOfMonth > last) {
    // The last day has two digits in every month, 28 to 31, so the two characters can be
    // overwritten in place.
    day[8] = static_cast<char>('0' + last / 10);
    day[9] = static_cast<char>('0' + last % 10);
  }
  return day;
}

}  // namespace

// Connects to nothing yet; a wrong address or password shows at the first call that needs the
// server.
PostgresStorage::PostgresStorage(PostgresSettings settings, PostgresIdentity identity)
    : settings_(std::move(settings)), identity_(std::move(identity)) {}

// Dropping the connection makes the next call sign in with the new password. References obtained
// from connection() before this are no longer valid.
void PostgresStorage::setPassword(std::string password) {
  settings_.password = std::move(password);
  connection_.reset();
}

// Returns the same connection until setPassword drops it, so repeated calls inside a transaction's
// lambda take part in that transaction. The new connection is stored only after ensureSchema has
// succeeded: if that throws, connection_ stays empty and the next call starts over, instead of
// working on tables that were not prepared.
const PostgresConnection& PostgresStorage::connection() const {
  if (connection_ == nullptr) {
    auto made = std::make_unique<PostgresConnection>(settings_);
    ensureSchema(*made);
    connection_ = std::move(made);
  }
  return *connection_;
}

// Works on `fresh` and must not call connection(), which has not stored the connection yet and
// would open another one and come back here.
void PostgresStorage::ensureSchema(const PostgresConnection& fresh) const {
  constexpr std::string_view action = "Sunucudaki tablolar hazırlanamadı";
  fresh.transaction(action, [&] {
    // Held to the end of this transaction: a second program starting now waits, then finds the tables.
    fresh.exec("SELECT pg_advisory_xact_lock($1::bigint)", {std::string(kSchemaLock)}, action);
    fresh.exec("CREATE TABLE IF NOT EXISTS verimora_schema (version integer NOT NULL)", {}, action);
    // max over an empty table still gives one row, holding NULL. That counts as version 0, a
    // server without the program's tables, and the test is needed because integer would throw on
    // NULL.
    const auto rows = fresh.exec("SELECT max(version) FROM verimora_schema", {}, action);
    const int version = rows.isNull(0, 0) ? 0 : static_cast<int>(rows.integer(0, 0));
    // Checked before any step runs, so tables written by a newer program stay as they are.
    if (version > kSchemaVersion) {
      throw DatabaseError("Sunucudaki veritabanı bu programdan yeni bir sürümle yazılmış (şema " +
                          std::to_string(version) + "); programı güncelleyin");
    }
    // kSchemaSteps[n] leads from version n to n + 1: an empty server runs the steps from index 0,
    // one at version 1 begins with index 1. kSchemaVersion must therefore not exceed the number of
    // steps. The empty parameter list matters, because a step holds several statements.
    for (int step = version; step < kSchemaVersion; ++step) fresh.exec(kSchemaSteps[step], {}, action);
    if (version < kSchemaVersion) {
      // Delete and insert leave a single row with the current version, whether or not there was
      // one before.
      fresh.exec("DELETE FROM verimora_schema", {}, action);
      fresh.exec("INSERT INTO verimora_schema (version) VALUES ($1::integer)", {std::to_string(kSchemaVersion)},
                 action);
    }
  });
}

// Becomes the parameter in `$n::text IS NULL OR plant = $n`: NULL makes the first half true for
// every row, a plant name leaves the choice to the second. One statement thus serves both scopes.
PgParam PostgresStorage::plantParameter(PlantScope plants) const {
  if (plants == PlantScope::AllPlants) return std::nullopt;
  return identity_.plant;
}

// Both JSON values become text before the transaction starts, so if that throws, nothing has been
// sent to the server. created_at is not passed: the server's clock fills it, which gives records
// from several computers one time base and is why the record is read back after the commit.
StoredRecord PostgresStorage::addRecord(std::string_view id, std::string_view date, std::string_view shift,
                                        const nlohmann::json& summary, const nlohmann::json& payload) {
  constexpr std::string_view action = "Kayıt saklanamadı";
  const std::string summaryText = storedJson(summary, action);
  const std::string payloadText = storedJson(payload, action);
  connection().transaction(action, [&] {
    const auto inserted = connection().exec(
        "INSERT INTO verimora_records (id, plant, computer, date, shift, summary, payload) "
        "VALUES ($1, $2, $3, $4::date, $5, $6, $7) ON CONFLICT (id) DO NOTHING",
        {std::string(id), identity_.plant, identity_.computer, std::string(date), std::string(shift), summaryText,
         payloadText},
        action);
    // The insert skips a held id silently, and the count of 0 is the only sign of it. Throwing
    // here rolls back, so no change is announced.
    if (inserted.affected() == 0) throw DatabaseError(std::string(action) + ": bu kimlikle bir kayıt zaten var");
    notifyChange("records", action);
  });
  auto added = selectRecord(connection(), id, "Kayıt okunamadı");
  // The read runs after the commit, so another computer may have deleted the record in between.
  if (!added) throw DatabaseError(std::string(action) + ": kayıt yazıldıktan sonra okunamadı");
  return std::move(*added);
}

std::optional<StoredRecord> PostgresStorage::findRecord(std::string_view id) const {
  return selectRecord(connection(), id, "Kayıt okunamadı");
}

// `columns` and `order` become part of the SQL text, so they must be constants of this program and
// not input; the dates and the plant go as parameters. `columns` has to supply the six positions
// listedFromRow reads. Both ends of the range are included, and only `to` is moved back to its
// month's last day: "2024-04-31" is sent as "2024-04-30".
std::vector<ListedRecord> PostgresStorage::listedBetween(const char* columns, const char* order, std::string_view from,
                                                         std::string_view to, PlantScope plants) const {
  const auto rows =
      connection().exec(std::string("SELECT ") + columns +
                            " FROM verimora_records WHERE date BETWEEN $1::date AND $2::date "
                            "AND ($3::text IS NULL OR plant = $3) ORDER BY " +
                            order,
                        {std::string(from), dayWithinItsMonth(to), plantParameter(plants)}, "Kayıtlar okunamadı");
  std::vector<ListedRecord> found;
  found.reserve(static_cast<std::size_t>(rows.count()));
  for (int row = 0; row < rows.count(); ++row) found.push_back(listedFromRow(rows, row));
  return found;
}

std::vector<ListedRecord> PostgresStorage::recordsBetween(std::string_view from, std::string_view to,
                                                          PlantScope plants) const {
  return listedBetween(kListedColumns, "date, created_at, saved_order", from, to, plants);
}

// The empty text in the column list holds the place of the saving time, so that summary and plant
// stay at the positions listedFromRow expects.
std::vector<ListedRecord> PostgresStorage::summariesBetween(std::string_view from, std::string_view to,
                                                            PlantScope plants) const {
  // The dates as the server writes them (ISO, set for every session) and no saving times: a year of
  // a group's plants is ten thousand rows.
  return listedBetween("id, date::text, shift, '', summary, plant", "date, saved_order", from, to, plants);
}

// Years come back ascending and without repeats; a scope without records gives an empty list.
std::vector<int> PostgresStorage::recordYears(PlantScope plants) const {
  const auto rows = connection().exec(
      "SELECT DISTINCT extract(year FROM date)::integer AS year FROM verimora_records "
      "WHERE ($1::text IS NULL OR plant = $1) ORDER BY year",
      {plantParameter(plants)}, "Kayıt yılları okunamadı");
  std::vector<int> years;
  for (int row = 0; row < rows.count(); ++row) years.push_back(static_cast<int>(rows.integer(row, 0)));
  return years;
}

// With plants A, B and C the query yields A, then the smallest plant above A, then C, then a NULL
// because the inner SELECT finds nothing more. The NULL row stops the recursion and the outer
// WHERE drops it. An empty table gives no first row and so an empty list.
std::vector<std::string> PostgresStorage::recordPlants() const {
  // Hops from one plant to the next along the plant index instead of reading every record.
  const auto rows = connection().exec(
      "WITH RECURSIVE held(plant) AS ("
      "(SELECT plant FROM verimora_records ORDER BY plant LIMIT 1) UNION ALL "
      "SELECT (SELECT r.plant FROM verimora_records r WHERE r.plant > held.plant ORDER BY r.plant LIMIT 1) "
      "FROM held WHERE held.plant IS NOT NULL) "
      "SELECT plant FROM held WHERE plant IS NOT NULL",
      {}, "Tesisler okunamadı");
  std::vector<std::string> plants;
  for (int row = 0; row < rows.count(); ++row) plants.emplace_back(rows.text(row, 0));
  return plants;
}

// Reads the row under a lock, applies the correction in memory and writes the result back, all in
// one transaction, so two corrections of the same record cannot overwrite each other. Returns
// nullopt when the id is unknown; in that case nothing is written or announced.
std::optional<StoredRecord> PostgresStorage::correctRecordPurchase(std::string_view id,
                                                                   const nlohmann::json& correction,
                                                                   const nlohmann::json& summary,
                                                                   std::optional<std::int64_t> expectedVersion) {
  constexpr std::string_view action = "Kayıt düzeltilemedi";
  const std::string summaryText = storedJson(summary, action);
  std::optional<StoredRecord> corrected;
  connection().transaction(action, [&] {
    // Locked until the end of the transaction, so a second computer's correction waits and adds to this one.
    corrected = selectRecord(connection(), id, action, true);
    if (!corrected) return;
    // Works on the row just locked, so `expectedVersion` is judged against what the server holds
    // now. If it throws, the transaction rolls back and the record keeps its old texts.
    applyPurchaseCorrection(*corrected, correction, summaryText, expectedVersion, action);
    const auto& payload = corrected->payload;
    connection().exec("UPDATE verimora_records SET summary = $2, payload = $3, version = version + 1 WHERE id = $1",
                      {std::string(id), summaryText, storedJson(payload, action)}, action);
    notifyChange("records", action);
  });
  return corrected;
}

// False means there was no such record; then no change is announced.
bool PostgresStorage::removeRecord(std::string_view id) {
  constexpr std::string_view action = "Kayıt silinemedi";
  bool removed = false;
  connection().transaction(action, [&] {
    removed = connection().exec("DELETE FROM verimora_records WHERE id = $1", {std::string(id)}, action).affected() > 0;
    if (removed) notifyChange("records", action);
  });
  return removed;
}

// Call it inside the transaction that makes the change; outside one the message would go out at
// once, apart from the write. `what` names the changed group: "records", "scenarios" or "values".
void PostgresStorage::notifyChange(const char* what, std::string_view action) {
  // Sent when the transaction commits, and only then.
  connection().exec("SELECT pg_notify($1, $2)", {std::string(kChangeChannel), std::string(what)}, action);
}

std::vector<StoredScenario> PostgresStorage::scenarios() const {
  // Ordered by the bytes of the name, as the file orders them, whatever the server's collation.
  return scenariosFrom(connection().exec(
      std::string("SELECT ") + kScenarioColumns + " FROM verimora_scenarios ORDER BY name COLLATE \"C\", id", {},
      "Senaryolar okunamadı"));
}

// putScenarioRows tests the name first, but two computers can both pass that test. The UNIQUE
// constraint then stops the later one with SQLSTATE 23505, a unique violation, and the catch turns
// it into the same message the test gives.
StoredScenario PostgresStorage::putScenario(std::string_view id, std::string_view name, const nlohmann::json& payload) {
  constexpr std::string_view action = "Senaryo saklanamadı";
  const std::string payloadText = storedJson(payload, action);
  std::vector<StoredScenario> saved;
  try {
    putScenarioRows(saved, id, name, payloadText);
  } catch (const DatabaseError&) {
    // Another computer took the name between the check and the write.
    if (connection().lastState() == "23505") {
      throw DatabaseError(std::string(action) + ": bu adla başka bir senaryo var");
    }
    // Other failures pass unchanged. This includes the name test's own error: the statement before
    // it succeeded, so lastState is empty.
    throw;
  }
  if (saved.empty()) throw DatabaseError(std::string(action) + ": senaryo yazıldıktan sonra okunamadı");
  return std::move(saved.front());
}

void PostgresStorage::putScenarioRows(std::vector<StoredScenario>& saved, std::string_view id, std::string_view name,
                                      const std::string& payloadText) {
  constexpr std::string_view action = "Senaryo saklanamadı";
  connection().transaction(action, [&] {
    // `id <> $2` leaves out the scenario being saved, which may keep its own name.
    const auto taken = connection().exec("SELECT 1 FROM verimora_scenarios WHERE name = $1 AND id <> $2",
                                         {std::string(name), std::string(id)}, action);
    if (taken.count() > 0) throw DatabaseError(std::string(action) + ": bu adla başka bir senaryo var");
    // One statement creates or overwrites by id, raises the version of an existing row by one and
    // returns the row as stored, including the server's time.
    saved = scenariosFrom(connection().exec(
        "INSERT INTO verimora_scenarios (id, name, updated_at, payload) VALUES ($1, $2, clock_timestamp(), $3) "
        "ON CONFLICT (id) DO UPDATE SET name = excluded.name, updated_at = excluded.updated_at, "
        "payload = excluded.payload, version = verimora_scenarios.version + 1 RETURNING " +
            std::string(kScenarioColumns),
        {std::string(id), std::string(name), payloadText}, action));
    notifyChange("scenarios", action);
  });
}

bool PostgresStorage::removeScenario(std::string_view id) {
  constexpr std::string_view action = "Senaryo silinemedi";
  bool removed = false;
  connection().transaction(action, [&] {
    removed =
        connection().exec("DELETE FROM verimora_scenarios WHERE id = $1", {std::string(id)}, action).affected() > 0;
    if (removed) notifyChange("scenarios", action);
  });
  return removed;
}

// Asks for the whole list in one statement. A text that is not a record id is left out and so
// counts as not held, which also keeps characters such as commas or braces out of the array.
std::set<std::string> PostgresStorage::heldRecordIds(const std::vector<std::string>& ids) const {
  // An array of UUIDs as text: they hold no character an array literal would have to quote.
  std::string list = "{";
  for (const auto& id : ids) {
    if (!isRecordId(id)) continue;
    // Tests the text built so far and not the loop position, because earlier ids may have been
    // skipped. Without a usable id the list is "{}", which matches no row.
    if (list.size() > 1) list += ',';
    list += id;
  }
  list += '}';
  const auto rows =
      connection().exec("SELECT id FROM verimora_records WHERE id = ANY($1::text[])", {list}, "Kayıtlar okunamadı");
  std::set<std::string> held;
  for (int row = 0; row < rows.count(); ++row) held.emplace(rows.text(row, 0));
  return held;
}

// Unlike addRecord this keeps the record's own created_at, and a held id is no error but returns
// false, so an import can be repeated. The plant and computer stored are those of identity_.
bool PostgresStorage::importRecord(const StoredRecord& record, std::string_view action) {
  bool added = false;
  connection().transaction(action, [&] {
    added = connection()
                .exec(
                    "INSERT INTO verimora_records (id, plant, computer, date, shift, created_at, summary, payload) "
                    "VALUES ($1, $2, $3, $4::date, $5, $6::timestamptz, $7, $8) ON CONFLICT (id) DO NOTHING",
                    {record.id, identity_.plant, identity_.computer, record.date, record.shift, record.createdAt,
                     record.summaryJson, storedJson(record.payload, action)},
                    action)
                .affected() > 0;
    if (added) notifyChange("records", action);
  });
  return added;
}

bool PostgresStorage::importScenario(const StoredScenario& scenario) {
  constexpr std::string_view action = "Hesap sunucuya taşınamadı";
  bool added = false;
  connection().transaction(action, [&] {
    // A held id or a held name is enough to leave the scenario out; nothing is renamed here,
    // unlike in restoreFromBackup.
    const auto taken = connection().exec("SELECT 1 FROM verimora_scenarios WHERE id = $1 OR name = $2",
                                         {scenario.id, scenario.name}, action);
    if (taken.count() > 0) return;
    connection().exec(
        "INSERT INTO verimora_scenarios (id, name, updated_at, payload) VALUES ($1, $2, $3::timestamptz, $4)",
        {scenario.id, scenario.name, scenario.updatedAt, storedJson(scenario.payload, action)}, action);
    notifyChange("scenarios", action);
    added = true;
  });
  return added;
}

VersionedValue PostgresStorage::getVersioned(std::string_view key) const {
  const auto rows = connection().exec("SELECT value, version FROM verimora_values WHERE key = $1", {std::string(key)},
                                      "Değer okunamadı");
  // An absent key is an empty result, not an error; as an expected version, 0 stands for this
  // case. Stored versions cannot be 0, since the sequence starts at 1.
  if (rows.count() == 0) return {};
  return {readStoredJson(rows.text(0, 0)), rows.integer(0, 1)};
}

// Overwrites without looking at the version. The new number comes from a sequence shared by all
// keys and not from the old row plus one: if a value at version 7 is removed and written again it
// gets a higher number, so a writer still expecting 7 is refused.
void PostgresStorage::put(std::string_view key, const nlohmann::json& value) {
  constexpr std::string_view action = "Değer saklanamadı";
  const std::string text = storedJson(value, action);
  connection().transaction(action, [&] {
    connection().exec(
        "INSERT INTO verimora_values (key, value, version) VALUES ($1, $2, nextval('verimora_value_versions')) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value, version = excluded.version, "
        "updated_at = clock_timestamp()",
        {std::string(key), text}, action);
    notifyChange("values", action);
  });
}

bool PostgresStorage::remove(std::string_view key) {
  constexpr std::string_view action = "Değer silinemedi";
  bool removed = false;
  connection().transaction(action, [&] {
    removed =
        connection().exec("DELETE FROM verimora_values WHERE key = $1", {std::string(key)}, action).affected() > 0;
    if (removed) notifyChange("values", action);
  });
  return removed;
}

// Expecting 0 means the key should be absent; another number means the value should still have
// that version. RETURNING gives one row when the write happened and none when the expectation
// failed. In the second case the outcome carries the value now stored, so the caller can compare
// and try again.
VersionedWrite PostgresStorage::putIfVersion(std::string_view key, const nlohmann::json& value,
                                             std::int64_t expectedVersion) {
  constexpr std::string_view action = "Değer saklanamadı";
  const std::string text = storedJson(value, action);
  VersionedWrite outcome;
  connection().transaction(action, [&] {
    // Written only over the version expected: an absent key takes the insert, a present one the
    // update, and a second writer racing for either finds nothing to write and reads what is there.
    const auto written =
        expectedVersion == 0
            ? connection().exec(
                  "INSERT INTO verimora_values (key, value, version) "
                  "VALUES ($1, $2, nextval('verimora_value_versions')) ON CONFLICT (key) DO NOTHING RETURNING version",
                  {std::string(key), text}, action)
            : connection().exec(
                  "UPDATE verimora_values SET value = $2, version = nextval('verimora_value_versions'), "
                  "updated_at = clock_timestamp() WHERE key = $1 AND version = $3::bigint RETURNING version",
                  {std::string(key), text, std::to_string(expectedVersion)}, action);
    if (written.count() == 1) {
      // The value is left empty because the caller just supplied it; only the new version is news
      // to it.
      outcome = {true, {std::nullopt, written.integer(0, 0)}};
      notifyChange("values", action);
    } else {
      outcome = {false, getVersioned(key)};
    }
  });
  return outcome;
}

// Expecting 0 for a key that is absent succeeds without a delete or a notification, as the wanted
// state is already there.
VersionedWrite PostgresStorage::removeIfVersion(std::string_view key, std::int64_t expectedVersion) {
  constexpr std::string_view action = "Değer silinemedi";
  VersionedWrite outcome;
  connection().transaction(action, [&] {
    const auto current = getVersioned(key);
    if (current.version != expectedVersion) {
      outcome = {false, current};
      return;
    }
    if (expectedVersion != 0) {
      // The version is tested again in the DELETE because another computer may have written or
      // removed the value since the read above; 0 rows means that happened, and the present state
      // is reported instead.
      const auto removed = connection().exec("DELETE FROM verimora_values WHERE key = $1 AND version = $2::bigint",
                                             {std::string(key), std::to_string(expectedVersion)}, action);
      if (removed.affected() == 0) {
        outcome = {false, getVersioned(key)};
        return;
      }
      notifyChange("values", action);
    }
    outcome = {true, {std::nullopt, 0}};
  });
  return outcome;
}

}  // namespace verimora

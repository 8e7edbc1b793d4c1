#include "storage/database_parts.hpp"

// The schema's forward steps, one per version, and the shape each version has, to tell this
// program's files from others.

namespace verimora::database_parts {

// Forward steps: kMigrations[n] takes a database from user_version n to n + 1.
constexpr std::string_view kCreateVersion1[] = {
    "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE records (id TEXT PRIMARY KEY, date TEXT NOT NULL, shift TEXT NOT NULL, created_at TEXT NOT NULL, "
    "payload TEXT NOT NULL)",
    "CREATE INDEX records_by_date_shift ON records (date, shift)",
    "CREATE TABLE scenarios (id TEXT PRIMARY KEY, name TEXT NOT NULL, updated_at TEXT NOT NULL, payload TEXT NOT NULL)",
};
// A listing shows each record's summary without reading its payload. The summary goes before the
// payload in the row, so a listing stops reading a row before the payload's overflow pages.
constexpr std::string_view kToVersion2[] = {
    "CREATE TABLE records_v2 (id TEXT PRIMARY KEY, date TEXT NOT NULL, shift TEXT NOT NULL, created_at TEXT NOT NULL, "
    "summary TEXT NOT NULL DEFAULT '{}', payload TEXT NOT NULL)",
    // In rowid order, so records of one date and time keep their saving order.
    "INSERT INTO records_v2 (id, date, shift, created_at, payload) "
    "SELECT id, date, shift, created_at, payload FROM records ORDER BY rowid",
    "DROP TABLE records",
    "ALTER TABLE records_v2 RENAME TO records",
    "CREATE INDEX records_by_date_shift ON records (date, shift)",
};
// Each kept value carries the version of its last write, so a writer can tell whether another came
// first. Triggers give every write through any statement a fresh version from one clock that never
// goes back: a key removed and written again never gets an old version back. The clock keeps up with
// the time in milliseconds, so a fresh file that replaces this one (a recovery) still hands out
// higher versions while the computer's time does not go back. A value written before this step has
// no row in kv_versions and counts as version 1, which the clock never hands out.
constexpr std::string_view kToVersion3[] = {
    "CREATE TABLE kv_clock (id INTEGER PRIMARY KEY CHECK (id = 1), last INTEGER NOT NULL)",
    "INSERT INTO kv_clock (id, last) VALUES (1, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER))",
    "CREATE TABLE kv_versions (key TEXT PRIMARY KEY, version INTEGER NOT NULL)",
    "CREATE TRIGGER kv_version_on_insert AFTER INSERT ON kv BEGIN "
    "UPDATE kv_clock SET last = max(last + 1, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)); "
    "DELETE FROM kv_versions WHERE key = NEW.key; "
    "INSERT INTO kv_versions (key, version) SELECT NEW.key, last FROM kv_clock; "
    "END",
    "CREATE TRIGGER kv_version_on_update AFTER UPDATE ON kv BEGIN "
    "UPDATE kv_clock SET last = max(last + 1, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)); "
    "DELETE FROM kv_versions WHERE key IN (OLD.key, NEW.key); "
    "INSERT INTO kv_versions (key, version) SELECT NEW.key, last FROM kv_clock; "
    "END",
    "CREATE TRIGGER kv_version_on_delete AFTER DELETE ON kv BEGIN DELETE FROM kv_versions WHERE key = OLD.key; END",
};
constexpr std::span<const std::string_view> kMigrations[] = {kCreateVersion1, kToVersion2, kToVersion3};
static_assert(std::size(kMigrations) == Database::kSchemaVersion, "one migration step per schema version");

bool tableExists(sqlite3* database, std::string_view name) {
  Statement select(database, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1",
                   "Veritabanı şeması okunamadı");
  select.bindText(1, name);
  return select.step();
}

Schema schemaOf(sqlite3* database) {
  constexpr std::string_view action = "Veritabanı şeması okunamadı";
  Schema schema;
  Statement tables(database,
                   R"(SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\')",
                   action);
  while (tables.step()) {
    const std::string name(tables.columnText(0));
    auto& columns = schema[name];
    Statement info(database, R"(SELECT name, type, "notnull", dflt_value, pk FROM pragma_table_info(?1))", action);
    info.bindText(1, name);
    while (info.step()) {
      std::string column;
      for (int i = 0; i < 5; ++i) column.append(info.columnText(i)).push_back('|');
      columns.push_back(std::move(column));
    }
  }
  return schema;
}

// What this program's steps create at each schema version.
const Schema& schemaAtVersion(int version) {
  static const std::vector<Schema> schemas = [] {
    auto memory = openConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "Veritabanı açılamadı");
    std::vector<Schema> all{schemaOf(memory.get())};
    for (const auto step : kMigrations) {
      for (const auto sql : step) execute(memory.get(), sql, "Veritabanı şeması kurulamadı");
      all.push_back(schemaOf(memory.get()));
    }
    return all;
  }();
  return schemas.at(static_cast<std::size_t>(version));
}

void configure(sqlite3* database) {
  // WAL where the file system supports it; otherwise SQLite keeps its rollback
  // journal, which with synchronous=FULL is just as safe, only slower.
  execute(database, "PRAGMA journal_mode = WAL", "Veritabanı ayarlanamadı");
  execute(database, "PRAGMA synchronous = FULL", "Veritabanı ayarlanamadı");
  execute(database, "PRAGMA foreign_keys = ON", "Veritabanı ayarlanamadı");
}

void migrate(sqlite3* database) {
  constexpr std::string_view action = "Veritabanı şeması güncellenemedi";
  for (;;) {
    WriteTransaction transaction(database, action);
    // Read under the write lock so two programs opening at once never both migrate.
    const int version = userVersion(database);
    if (version == Database::kSchemaVersion) return;
    if (version < 0 || version > Database::kSchemaVersion) {
      throw DatabaseError(std::string(action) + ": beklenmeyen şema sürümü " + std::to_string(version));
    }
    for (const auto sql : kMigrations[version]) execute(database, sql, action);
    // PRAGMA takes no bound parameters; the number comes from this program, never from data.
    execute(database, "PRAGMA user_version = " + std::to_string(version + 1), action);
    transaction.commit();
  }
}

}  // namespace verimora::database_parts

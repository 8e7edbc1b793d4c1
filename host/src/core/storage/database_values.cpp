#include "storage/database_parts.hpp"

// Kept values: one JSON value per key, each write with a fresh version, and writes that only land
// while the version the writer read is still the stored one.

#include "text/json_document.hpp"
#include "text/utf8_text.hpp"

namespace verimora {

using namespace database_parts;

namespace {

void checkKey(std::string_view key) {
  if (key.empty()) throw DatabaseError("Anahtar boş olamaz");
  if (countCharacters(key) > Database::kMaxKeyCharacters) {
    throw DatabaseError("Anahtar en fazla " + std::to_string(Database::kMaxKeyCharacters) + " karakter olabilir");
  }
}

}  // namespace

void database_parts::writeKeptValue(sqlite3* db, std::string_view key, std::string_view jsonText,
                                    std::string_view action) {
  Statement upsert(db,
                   "INSERT INTO kv (key, value, updated_at) VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
                   action);
  upsert.bindText(1, key);
  upsert.bindText(2, jsonText);
  upsert.step();
}

namespace {

// The stored JSON text under `key` with its version; nothing when the key is absent.
struct KeptRow {
  std::string jsonText;
  std::int64_t version = 0;
};

// A value written before values had versions has none of its own: it counts as version 1.
constexpr std::string_view kKeptVersionColumn = "coalesce(kv_versions.version, 1)";
constexpr std::string_view kKeptRowFrom =
    " FROM kv LEFT JOIN kv_versions ON kv_versions.key = kv.key WHERE kv.key = ?1";

std::optional<KeptRow> readKeptRow(sqlite3* db, std::string_view key, std::string_view action) {
  Statement select(db, "SELECT kv.value, " + std::string(kKeptVersionColumn) + std::string(kKeptRowFrom), action);
  select.bindText(1, key);
  if (!select.step()) return std::nullopt;
  return KeptRow{std::string(select.columnText(0)), select.columnInteger(1)};
}

// The version stored under `key`, 0 when absent, without reading the value.
std::int64_t keptVersion(sqlite3* db, std::string_view key, std::string_view action) {
  Statement select(db, "SELECT " + std::string(kKeptVersionColumn) + std::string(kKeptRowFrom), action);
  select.bindText(1, key);
  return select.step() ? select.columnInteger(0) : 0;
}

nlohmann::json parseKeptValue(std::string_view jsonText, std::string_view action) {
  try {
    return readStoredJson(jsonText);
  } catch (const DocumentError&) {
    throw DatabaseError(std::string(action) + ": kayıtlı değer bozuk");
  }
}

VersionedValue versionedFromRow(const std::optional<KeptRow>& row, std::string_view action) {
  if (!row) return {};
  return {parseKeptValue(row->jsonText, action), row->version};
}

}  // namespace

std::optional<nlohmann::json> Database::get(std::string_view key) const {
  checkKey(key);
  constexpr std::string_view action = "Değer okunamadı";
  Statement select(connection(), "SELECT value FROM kv WHERE key = ?1", action);
  select.bindText(1, key);
  if (!select.step()) return std::nullopt;
  return parseKeptValue(select.columnText(0), action);
}

VersionedValue Database::getVersioned(std::string_view key) const {
  checkKey(key);
  constexpr std::string_view action = "Değer okunamadı";
  return versionedFromRow(readKeptRow(connection(), key, action), action);
}

void Database::put(std::string_view key, const nlohmann::json& value) {
  checkKey(key);
  constexpr std::string_view action = "Değer kaydedilemedi";
  const std::string text = storedJson(value, action);
  commitWrite(action, [&](sqlite3* database) { writeKeptValue(database, key, text, action); });
}

VersionedWrite Database::putIfVersion(std::string_view key, const nlohmann::json& value, std::int64_t expectedVersion) {
  checkKey(key);
  constexpr std::string_view action = "Değer kaydedilemedi";
  const std::string text = storedJson(value, action);
  VersionedWrite outcome;
  // Checked and written under one write lock, so no other writer can come in between.
  commitWrite(action, [&](sqlite3* database) {
    if (keptVersion(database, key, action) != expectedVersion) {
      outcome.stored = versionedFromRow(readKeptRow(database, key, action), action);
      return;
    }
    writeKeptValue(database, key, text, action);
    outcome.written = true;
    outcome.stored.version = keptVersion(database, key, action);
  });
  return outcome;
}

bool Database::remove(std::string_view key) {
  checkKey(key);
  return deleteRow("DELETE FROM kv WHERE key = ?1", key, "Değer silinemedi");
}

VersionedWrite Database::removeIfVersion(std::string_view key, std::int64_t expectedVersion) {
  checkKey(key);
  constexpr std::string_view action = "Değer silinemedi";
  VersionedWrite outcome;
  commitWrite(action, [&](sqlite3* database) {
    if (keptVersion(database, key, action) != expectedVersion) {
      outcome.stored = versionedFromRow(readKeptRow(database, key, action), action);
      return;
    }
    Statement erase(database, "DELETE FROM kv WHERE key = ?1", action);
    erase.bindText(1, key);
    erase.step();
    outcome.written = true;
  });
  return outcome;
}

}  // namespace verimora

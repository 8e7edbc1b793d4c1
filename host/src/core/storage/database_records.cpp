#include "storage/database_parts.hpp"

// Saved shifts: added once, listed by date without their payloads, corrected only in their purchase,
// removed by identity.

#include "text/json_document.hpp"

namespace verimora {

using namespace database_parts;

namespace {

nlohmann::json parseColumn(const Statement& row, int column, const ListedRecord& record, std::string_view action) {
  try {
    return readStoredJson(row.columnText(column));
  } catch (const DocumentError&) {
    throw DatabaseError(std::string(action) + ": " + record.date + " tarihli kayıt bozuk");
  }
}

// Reads the columns of kListedColumns, in that order. The summary text is handed on as it is kept:
// one that is not even JSON (another tool wrote it) is named by the readers, never fails its month.
ListedRecord listedFromRow(const Statement& row) {
  return ListedRecord{std::string(row.columnText(0)), std::string(row.columnText(1)), std::string(row.columnText(2)),
                      std::string(row.columnText(3)), std::string(row.columnText(4)), std::string()};
}

// Reads the columns of kStoredColumns, in that order.
StoredRecord storedFromRow(const Statement& row, std::string_view action) {
  StoredRecord record{listedFromRow(row), nullptr};
  record.payload = parseColumn(row, 5, record, action);
  return record;
}

std::optional<StoredRecord> selectRecord(sqlite3* database, std::string_view id, std::string_view action) {
  Statement select(database, "SELECT " + std::string(kStoredColumns) + " FROM records WHERE id = ?1", action);
  select.bindText(1, id);
  if (!select.step()) return std::nullopt;
  return storedFromRow(select, action);
}

}  // namespace

StoredRecord Database::addRecord(std::string_view id, std::string_view date, std::string_view shift,
                                 const nlohmann::json& summary, const nlohmann::json& payload) {
  constexpr std::string_view action = "Kayıt saklanamadı";
  const std::string summaryText = storedJson(summary, action);
  const std::string payloadText = storedJson(payload, action);
  commitWrite(action, [&](sqlite3* database) {
    Statement taken(database, "SELECT 1 FROM records WHERE id = ?1", action);
    taken.bindText(1, id);
    if (taken.step()) throw DatabaseError(std::string(action) + ": bu kimlikle bir kayıt zaten var");
    Statement insert(database,
                     "INSERT INTO records (id, date, shift, created_at, summary, payload) "
                     "VALUES (?1, ?2, ?3, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?4, ?5)",
                     action);
    insert.bindText(1, id);
    insert.bindText(2, date);
    insert.bindText(3, shift);
    insert.bindText(4, summaryText);
    insert.bindText(5, payloadText);
    insert.step();
  });
  auto added = selectRecord(connection(), id, "Kayıt okunamadı");
  if (!added) throw DatabaseError(std::string(action) + ": kayıt yazıldıktan sonra okunamadı");
  return std::move(*added);
}

std::optional<StoredRecord> Database::findRecord(std::string_view id) const {
  return selectRecord(connection(), id, "Kayıt okunamadı");
}

std::vector<ListedRecord> Database::recordsBetween(std::string_view from, std::string_view to, PlantScope) const {
  constexpr std::string_view action = "Kayıtlar okunamadı";
  // rowid follows the order of saving; created_at alone can tie within a millisecond.
  Statement select(connection(),
                   "SELECT " + std::string(kListedColumns) +
                       " FROM records WHERE date BETWEEN ?1 AND ?2 ORDER BY date, created_at, rowid",
                   action);
  select.bindText(1, from);
  select.bindText(2, to);
  std::vector<ListedRecord> found;
  while (select.step()) found.push_back(listedFromRow(select));
  return found;
}

std::vector<int> Database::recordYears(PlantScope) const {
  // Only the date index is read, never the rows.
  Statement select(connection(),
                   "SELECT DISTINCT CAST(substr(date, 1, 4) AS INTEGER) AS year FROM records ORDER BY year",
                   "Kayıt yılları okunamadı");
  std::vector<int> years;
  while (select.step()) years.push_back(static_cast<int>(select.columnInteger(0)));
  return years;
}

std::optional<StoredRecord> Database::correctRecordPurchase(std::string_view id, const nlohmann::json& correction,
                                                            const nlohmann::json& summary,
                                                            std::optional<std::int64_t> expectedVersion) {
  constexpr std::string_view action = "Kayıt düzeltilemedi";
  const std::string summaryText = storedJson(summary, action);
  std::optional<StoredRecord> corrected;
  commitWrite(action, [&](sqlite3* database) {
    // Read inside the write transaction so no other writer slips in between.
    corrected = selectRecord(database, id, action);
    if (!corrected) return;
    applyPurchaseCorrection(*corrected, correction, summaryText, expectedVersion, action);
    const auto& payload = corrected->payload;
    const std::string payloadText = storedJson(payload, action);
    Statement update(database, "UPDATE records SET summary = ?2, payload = ?3 WHERE id = ?1", action);
    update.bindText(1, id);
    update.bindText(2, summaryText);
    update.bindText(3, payloadText);
    update.step();
  });
  return corrected;
}

bool Database::removeRecord(std::string_view id) {
  return deleteRow("DELETE FROM records WHERE id = ?1", id, "Kayıt silinemedi");
}

}  // namespace verimora

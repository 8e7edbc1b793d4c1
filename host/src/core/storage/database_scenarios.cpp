#include "storage/database_parts.hpp"

// Saved calculations: the user's named sets of costing values, kept by identity.

#include "text/json_document.hpp"

namespace verimora {

using namespace database_parts;

namespace {

std::vector<StoredScenario> selectScenarios(sqlite3* database, std::string_view where, std::string_view id) {
  constexpr std::string_view action = "Senaryolar okunamadı";
  Statement select(database,
                   "SELECT id, name, updated_at, payload FROM scenarios " + std::string(where) + " ORDER BY name, id",
                   action);
  if (!id.empty()) select.bindText(1, id);
  std::vector<StoredScenario> found;
  while (select.step()) {
    found.push_back({std::string(select.columnText(0)), std::string(select.columnText(1)),
                     std::string(select.columnText(2)), readStoredJson(select.columnText(3))});
  }
  return found;
}

}  // namespace

std::vector<StoredScenario> Database::scenarios() const { return selectScenarios(connection(), "", ""); }

StoredScenario Database::putScenario(std::string_view id, std::string_view name, const nlohmann::json& payload) {
  constexpr std::string_view action = "Senaryo saklanamadı";
  const std::string payloadText = storedJson(payload, action);
  commitWrite(action, [&](sqlite3* database) {
    Statement taken(database, "SELECT 1 FROM scenarios WHERE name = ?1 AND id <> ?2", action);
    taken.bindText(1, name);
    taken.bindText(2, id);
    if (taken.step()) throw DatabaseError(std::string(action) + ": bu adla başka bir senaryo var");
    Statement upsert(database,
                     "INSERT INTO scenarios (id, name, updated_at, payload) "
                     "VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?3) "
                     "ON CONFLICT(id) DO UPDATE SET name = excluded.name, updated_at = excluded.updated_at, "
                     "payload = excluded.payload",
                     action);
    upsert.bindText(1, id);
    upsert.bindText(2, name);
    upsert.bindText(3, payloadText);
    upsert.step();
  });
  auto saved = selectScenarios(connection(), "WHERE id = ?1", id);
  if (saved.empty()) throw DatabaseError(std::string(action) + ": senaryo yazıldıktan sonra okunamadı");
  return std::move(saved.front());
}

bool Database::removeScenario(std::string_view id) {
  return deleteRow("DELETE FROM scenarios WHERE id = ?1", id, "Senaryo silinemedi");
}

}  // namespace verimora

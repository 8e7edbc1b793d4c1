#pragma once

// Saved shifts and saved calculations on a shared PostgreSQL server, behind the same interfaces as
// the SQLite file, so that the commands, the page and the backups work on either unchanged. Every
// record names the plant it belongs to and the computer that saved it; listings read this plant's
// records, or every plant's. The program creates and upgrades its tables itself, in one
// transaction under an advisory lock, so two programs starting at once never collide.

#include "records/record_storage.hpp"
#include "scenarios/scenario_storage.hpp"
#include "storage/postgres_connection.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verimora {

// Who writes: the plant the records belong to and the computer that saves them.
struct PostgresIdentity {
  std::string plant;
  std::string computer;
};

class PostgresStorage final : public RecordStorage, public ScenarioStorage {
 public:
  // Schema version this program writes; a server holding a newer one is refused, untouched.
  static constexpr int kSchemaVersion = 1;

  // Connects and brings the schema to this version. Throws DatabaseError naming why not.
  PostgresStorage(const PostgresSettings& settings, PostgresIdentity identity);

  // Listings read every plant's records instead of this plant's.
  void showAllPlants(bool all) { allPlants_ = all; }

  StoredRecord addRecord(std::string_view id, std::string_view date, std::string_view shift,
                         const nlohmann::json& summary, const nlohmann::json& payload) override;
  std::optional<StoredRecord> findRecord(std::string_view id) const override;
  std::vector<ListedRecord> recordsBetween(std::string_view from, std::string_view to) const override;
  std::vector<int> recordYears() const override;
  std::optional<StoredRecord> correctRecordPurchase(std::string_view id, const nlohmann::json& correction,
                                                    const nlohmann::json& summary) override;
  bool removeRecord(std::string_view id) override;

  std::vector<StoredScenario> scenarios() const override;
  StoredScenario putScenario(std::string_view id, std::string_view name, const nlohmann::json& payload) override;
  bool removeScenario(std::string_view id) override;

  // The server's version, as it names itself.
  std::string serverVersion() const { return connection_.serverVersion(); }

 private:
  void ensureSchema();
  // Tells every listening program that `what` ("records", "scenarios") changed.
  void notifyChange(const char* what, std::string_view action);
  void putScenarioRows(std::vector<StoredScenario>& saved, std::string_view id, std::string_view name,
                       const std::string& payloadText);
  // The plant a listing is limited to; nothing when it reads every plant.
  PgParam plantScope() const;

  PostgresConnection connection_;
  PostgresIdentity identity_;
  bool allPlants_ = false;
};

}  // namespace verimora

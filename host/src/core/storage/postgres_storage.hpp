#pragma once

// Saved shifts and saved calculations on a shared PostgreSQL server, behind the same interfaces as
// the SQLite file, so that the commands, the page and the backups work on either unchanged. Every
// record names the plant it belongs to and the computer that saved it; listings read this plant's
// records unless a reading asks for every plant's. The program creates and upgrades its tables itself, in one
// transaction under an advisory lock, so two programs starting at once never collide.

#include "backup/backup_file.hpp"
#include "records/record_storage.hpp"
#include "scenarios/scenario_storage.hpp"
#include "storage/postgres_connection.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace verimora {

// Who writes: the plant the records belong to and the computer that saves them.
struct PostgresIdentity {
  std::string plant;
  std::string computer;
};

class PostgresStorage final : public RecordStorage, public ScenarioStorage, public VersionedValueStorage {
 public:
  // Schema version this program writes; a server holding a newer one is refused, untouched.
  static constexpr int kSchemaVersion = 2;

  // Connects at the first call, and again after a failed one, bringing the schema to this version
  // then: a program can start while the server is out of reach. Calls throw DatabaseError naming why
  // the server cannot be used.
  PostgresStorage(PostgresSettings settings, PostgresIdentity identity);

  // The password from now on (asked for, or read from the keyring after start); the next call connects with it.
  void setPassword(std::string password);

  // Where it connects, with the password.
  const PostgresSettings& settings() const { return settings_; }

  // The plant this computer saves for.
  const std::string& plant() const { return identity_.plant; }

  StoredRecord addRecord(std::string_view id, std::string_view date, std::string_view shift,
                         const nlohmann::json& summary, const nlohmann::json& payload) override;
  std::optional<StoredRecord> findRecord(std::string_view id) const override;
  std::vector<ListedRecord> recordsBetween(std::string_view from, std::string_view to,
                                           PlantScope plants = PlantScope::ThisPlant) const override;
  std::vector<ListedRecord> summariesBetween(std::string_view from, std::string_view to,
                                             PlantScope plants = PlantScope::ThisPlant) const override;
  std::vector<int> recordYears(PlantScope plants = PlantScope::ThisPlant) const override;
  std::vector<std::string> recordPlants() const override;
  std::optional<StoredRecord> correctRecordPurchase(std::string_view id, const nlohmann::json& correction,
                                                    const nlohmann::json& summary,
                                                    std::optional<std::int64_t> expectedVersion = {}) override;
  bool removeRecord(std::string_view id) override;

  std::vector<StoredScenario> scenarios() const override;
  StoredScenario putScenario(std::string_view id, std::string_view name, const nlohmann::json& payload) override;
  bool removeScenario(std::string_view id) override;

  // The values several computers share (the saved standards), each with a version no earlier write had.
  VersionedValue getVersioned(std::string_view key) const override;
  void put(std::string_view key, const nlohmann::json& value) override;
  bool remove(std::string_view key) override;
  VersionedWrite putIfVersion(std::string_view key, const nlohmann::json& value, std::int64_t expectedVersion) override;
  VersionedWrite removeIfVersion(std::string_view key, std::int64_t expectedVersion) override;

  // Moving another storage's data here: which of `ids` the server holds already (UUIDs only), and a
  // record or calculation added as it is, keeping its identity and times. False when the identity
  // (or, for a calculation, the name) is taken, and nothing is written.
  std::set<std::string> heldRecordIds(const std::vector<std::string>& ids) const;
  bool importRecord(const StoredRecord& record, std::string_view action = "Kayıt sunucuya taşınamadı");
  bool importScenario(const StoredScenario& scenario);

  // The plant and computer this storage writes as.
  const PostgresIdentity& identity() const { return identity_; }

  // The server's part of a backup, read in one snapshot (postgres_backup.cpp): the records of
  // `plant` (every plant's when null) with their plant and computer, every calculation and the
  // saved standards, which belong to no plant.
  struct BackupRows {
    std::vector<RecordTexts> records;
    std::vector<StoredScenario> scenarios;
    std::optional<nlohmann::json> savedStandards;
  };
  BackupRows backupRows(const PgParam& plant) const;

  // Applies `backup` in one transaction, all or nothing, as a restore into the file does: a
  // replace first removes the records of `plant` (of every plant when null) and every calculation.
  // Records go to `plant`, or when null to the plant each names (this one when it names none).
  // `beforeCommit` runs last inside the transaction; what it throws undoes everything.
  RestoreOutcome restoreFromBackup(const CheckedBackup& backup, RestoreMode mode, const PgParam& plant,
                                   const RestoreProgress& progress, const std::function<void()>& beforeCommit);

  // The server's version, as it names itself.
  std::string serverVersion() const { return connection().serverVersion(); }

 private:
  // The connection, made (and the schema brought up) when there is none yet.
  const PostgresConnection& connection() const;
  void ensureSchema(const PostgresConnection& connection) const;
  // Tells every listening program that `what` ("records", "scenarios") changed.
  void notifyChange(const char* what, std::string_view action);
  void putScenarioRows(std::vector<StoredScenario>& saved, std::string_view id, std::string_view name,
                       const std::string& payloadText);
  // The records of a range with `columns` (those of a listing, in its order), sorted by `order`.
  std::vector<ListedRecord> listedBetween(const char* columns, const char* order, std::string_view from,
                                          std::string_view to, PlantScope plants) const;
  // The plant a listing is limited to; nothing when it reads every plant.
  PgParam plantParameter(PlantScope plants) const;

  PostgresSettings settings_;
  mutable std::unique_ptr<PostgresConnection> connection_;
  PostgresIdentity identity_;
};

}  // namespace verimora

#pragma once

// Backups on a computer whose records live on a shared PostgreSQL server: the server's records of
// this plant or of every plant, its calculations and saved standards, with this computer's own
// values; restored into the server in one transaction after a backup of what the restore replaces.

#include "backup/backup_file.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace verimora {

class Database;
class PostgresStorage;

// Whose records a backup of the shared server holds.
enum class BackupScope { ThisPlant, AllPlants };

class ServerBackup {
 public:
  // `local` keeps this computer's own values and, in its folder, the safety backups.
  ServerBackup(Database& local, PostgresStorage& server);

  // The backup document of the server's data in `scope`, with this computer's working values.
  std::string document(std::string_view programVersion, std::string_view createdAt, BackupScope scope) const;

  // Where a restore of `backup` would write, for the question asked before it: {server
  // ("host:port"), database, allPlants, plant (null with allPlants)}. A backup of every plant
  // restores every plant, one of a plant that plant, a computer's own file this plant.
  nlohmann::json target(const CheckedBackup& backup) const;

  // Writes a backup of what the restore replaces (the same scope) beside the database as the safety
  // copy, then applies `backup` on the server in one transaction; on any failure the server is as
  // it was and the BackupError names the safety copy.
  RestoreOutcome restore(const CheckedBackup& backup, RestoreMode mode, std::string_view programVersion,
                         const RestoreProgress& progress);

 private:
  // The plant a restore of `backup` writes to; nothing for every plant.
  std::optional<std::string> scopeOf(const CheckedBackup& backup) const;
  std::string documentOf(std::string_view programVersion, std::string_view createdAt,
                         const std::optional<std::string>& plant) const;
  std::filesystem::path writeSafetyBackup(std::string_view programVersion, const std::optional<std::string>& plant);

  Database& local_;
  PostgresStorage& server_;
};

// "verimora-safety-server-20261214-070512-345.json": a safety backup of the server, named as the
// file's safety copies are, so that they sort by the time they were made.
std::string serverSafetyBackupName(std::chrono::system_clock::time_point when);

}  // namespace verimora

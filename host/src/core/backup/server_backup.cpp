/*
 * Turns the data of a shared PostgreSQL server into a backup document and restores a checked
 * backup into that server. A document joins two sources: rows from the server and the working
 * standards kept in the local database. Throughout, an empty optional plant stands for every
 * plant. A restore first settles its scope, then writes a backup of that same scope beside the
 * local database and reads it back, and only then lets the server apply the change.
 */
#include "backup/server_backup.hpp"

#include "backup/backup_commands.hpp"
#include "platform/file_system.hpp"
#include "storage/database.hpp"
#include "storage/kept_keys.hpp"
#include "storage/postgres_storage.hpp"
#include "storage/safety_copy.hpp"

#include <algorithm>
#include <map>
#include <system_error>
#include <vector>

namespace verimora {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kServerPrefix = "verimora-safety-server-";
constexpr std::string_view kServerSuffix = ".json";
constexpr std::string_view kRestoreAction = "Sunucuya geri yükleme yapılamadı";

// Keeps the newest few server safety backups, as the file's safety copies are kept.
void removeOldSafetyBackups(const fs::path& folder) {
  std::error_code error;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const auto name = platform::utf8Path(entry.path().filename());
    // The length is compared with a name built for the clock's epoch, since the stamp has a fixed
    // width. A file that merely shares the prefix and suffix, such as a copy renamed by hand with
    // extra text, is left alone.
    if (name.size() == serverSafetyBackupName({}).size() && name.starts_with(kServerPrefix) &&
        name.ends_with(kServerSuffix)) {
      names.push_back(name);
    }
  }
  if (names.size() <= kSafetyCopiesKept) return;
  std::sort(names.begin(), names.end());
  // Sorted names run from oldest to newest, so the surplus is at the front. Adding on the left
  // avoids subtracting unsigned sizes. Were the limit 10, twelve names would lose indexes 0 and 1.
  // A failed removal is passed over.
  for (std::size_t i = 0; i + kSafetyCopiesKept < names.size(); ++i) fs::remove(folder / names[i], error);
}

}  // namespace

std::string serverSafetyBackupName(std::chrono::system_clock::time_point when) {
  // The file's copy is "verimora-safety-<stamp>.db".
  const auto fileCopy = safetyCopyName(when);
  // Cuts the stamp out from between the prefix and the three characters of ".db":
  // "verimora-safety-20261214-070512-345.db" has 38 characters, 16 before the stamp and 3 after,
  // which leaves the 19 of "20261214-070512-345".
  const auto stamp = fileCopy.substr(std::string_view("verimora-safety-").size(),
                                     fileCopy.size() - std::string_view("verimora-safety-").size() - 3);
  return std::string(kServerPrefix) + stamp + std::string(kServerSuffix);
}

// Only references are kept, so the database and the server storage must both outlive this object.
ServerBackup::ServerBackup(Database& local, PostgresStorage& server) : local_(local), server_(server) {}

std::string ServerBackup::document(std::string_view programVersion, std::string_view createdAt,
                                   BackupScope scope) const {
  return documentOf(programVersion, createdAt,
                    scope == BackupScope::AllPlants ? std::nullopt : std::optional(server_.identity().plant));
}

std::string ServerBackup::documentOf(std::string_view programVersion, std::string_view createdAt,
                                     const std::optional<std::string>& plant) const {
  const auto rows = server_.backupRows(plant);
  std::map<std::string, json> values;
  // The working standards belong to this computer and the saved ones to the server. Either may be
  // missing, and its key is then left out of the map.
  if (auto working = local_.get(kStandardsWorkingKey)) values.emplace(kStandardsWorkingKey, std::move(*working));
  if (rows.savedStandards) values.emplace(kStandardsSavedKey, *rows.savedStandards);
  const auto& settings = server_.settings();
  // Where the records came from, never who signed in or with what.
  const json source = {{"kind", "server"},
                       {"server", settings.host + ":" + std::to_string(settings.port)},
                       {"database", settings.database},
                       {"allPlants", !plant.has_value()},
                       {"plant", plant ? json(*plant) : json(nullptr)}};
  return backupDocumentText(programVersion, createdAt, values, rows.scenarios, rows.records, source);
}

std::optional<std::string> ServerBackup::scopeOf(const CheckedBackup& backup) const {
  const auto& source = backup.header.source;
  if (!source.is_object()) return server_.identity().plant;
  // Must be tested before the plant is read: with every plant the source holds a null there, and
  // taking a string from it would throw.
  if (source.at("allPlants") == true) return std::nullopt;
  return source.at("plant").get<std::string>();
}

json ServerBackup::target(const CheckedBackup& backup) const {
  const auto& settings = server_.settings();
  const auto plant = scopeOf(backup);
  return {{"server", settings.host + ":" + std::to_string(settings.port)},
          {"database", settings.database},
          {"allPlants", !plant.has_value()},
          {"plant", plant ? json(*plant) : json(nullptr)}};
}

fs::path ServerBackup::writeSafetyBackup(std::string_view programVersion, const std::optional<std::string>& plant) {
  const auto folder = local_.path().parent_path();
  const auto now = std::chrono::system_clock::now();
  const auto path = folder / serverSafetyBackupName(now);
  writeFileAtomically(path, documentOf(programVersion, utcTimestampNow(), plant), "Güvenlik yedeği");
  // Read back whole before anything changes: a copy that would not restore is no way back.
  try {
    checkBackup(readBackupFile(path));
  } catch (const BackupError& fault) {
    throw BackupError(std::string("güvenlik yedeği okunamadı: ") + fault.what());
  }
  // Old copies go only after the new one has been read back, so a failed backup never costs an
  // earlier one.
  removeOldSafetyBackups(folder);
  return path;
}

RestoreOutcome ServerBackup::restore(const CheckedBackup& backup, RestoreMode mode, std::string_view programVersion,
                                     const RestoreProgress& progress) {
  // Settled once and used for both the safety backup and the restore, so that the copy covers the
  // plants about to change.
  const auto plant = scopeOf(backup);
  std::string safety;
  try {
    safety = writeSafetyBackup(programVersion, plant).string();
  } catch (const std::exception& error) {
    throw BackupError(std::string(kRestoreAction) + ": güvenlik yedeği alınamadı, hiçbir şey değişmedi (" +
                      error.what() + ")");
  }
  try {
    auto outcome = server_.restoreFromBackup(backup, mode, plant, progress, [&] {
      if (mode != RestoreMode::Replace) return;
      // This computer's working values, written just before the server commits: a failure here undoes both.
      const auto working = backup.values.find(std::string(kStandardsWorkingKey));
      // Replacing means ending with what the backup holds, so a key it lacks is removed here, not
      // left at its old value. A merge returned above and leaves the local values alone.
      if (working == backup.values.end()) {
        local_.remove(kStandardsWorkingKey);
      } else {
        local_.put(kStandardsWorkingKey, working->second);
      }
    });
    outcome.safetyCopy = safety;
    return outcome;
  } catch (const std::exception& error) {
    // Failures of other types become a BackupError too, and the path of the safety copy is added
    // so the user can find it.
    throw BackupError(std::string(error.what()) +
                      ". Sunucuda hiçbir değişiklik uygulanmadı; güvenlik yedeği: " + safety);
  }
}

}  // namespace verimora

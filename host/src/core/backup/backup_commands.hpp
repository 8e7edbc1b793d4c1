#pragma once

// Backups as the user meets them: writing one, previewing a chosen file and restoring exactly what the
// preview showed, with the restore's progress readable while it runs. The commands both programs
// answer are added here; the desktop's file dialogs stay in the shell.

#include "backup/backup_file.hpp"
#include "backup/server_backup.hpp"
#include "bridge/host_commands.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace verimora {

class Database;
class PostgresStorage;

// The value this computer keeps under `key` (one of kBackupValueKeys), or nothing when none is kept.
using KeptValueReader = std::function<std::optional<nlohmann::json>(std::string_view key)>;

// How far a restore has come.
struct RestoreProgressState {
  std::size_t recordsDone = 0;
  std::size_t recordCount = 0;  // as the preview counted them
  bool running = false;
};

// Backups of one program: writes them, and holds one checked backup between the preview and the
// user's choice, so the file is read once and a restore applies exactly what was shown.
class BackupDesk {
 public:
  // Without `keptValue` the preview never says what a merge keeps.
  BackupDesk(BackupStorage* storage, std::string programVersion, KeptValueReader keptValue = {});

  // Over the program's database, which also tells what this computer keeps.
  BackupDesk(Database* database, std::string programVersion);

  // From now on backups hold the shared server's data and restores write to it; this computer's
  // own values stay in the database the desk was made with.
  void useSharedServer(PostgresStorage* server);

  // The backup document of everything kept now, made at `createdAt` (UTC, ISO 8601). On a shared
  // server, of the records in `scope`; a computer's own file has every record.
  std::string document(std::string_view createdAt, BackupScope scope = BackupScope::ThisPlant) const;

  // Writes the document to `path` atomically and remembers its folder. What was written:
  // {path, folder, fileBytes}.
  nlohmann::json exportTo(const std::filesystem::path& path, std::string_view createdAt,
                          BackupScope scope = BackupScope::ThisPlant);

  // Checks a backup's text and keeps it for restore(), in place of any backup kept before. The
  // preview: {token, fileName, fileBytes, formatVersion, programVersion, createdAt, recordCount,
  // scenarioCount, dateRange: {from, to} or null, mergeKeepsFactoryValues, mergeKeepsOwnValues}.
  // The two flags tell whether a merge would leave the backup's product values unloaded, keeping
  // the factory values (nothing saved here) or this computer's saved ones. On a shared server it
  // adds `target`, where the restore would write (ServerBackup::target). Throws BackupError,
  // then keeping nothing.
  nlohmann::json inspect(std::string text, std::string_view fileName);

  // Reads the file at `path` itself (the page never carries a whole backup) and inspects it.
  nlohmann::json inspectFile(const std::filesystem::path& path);

  // Applies the kept backup shown under `token`, then forgets it. The outcome: {mode,
  // recordsAdded, recordsSkipped, scenariosAdded, scenariosSkipped, scenariosRenamed, safetyCopy}.
  nlohmann::json restore(std::string_view token, RestoreMode mode);

  // Forgets the kept backup.
  void discard();

  // How far the restore under way has come; safe to ask from any thread while it runs.
  RestoreProgressState restoreProgress() const;

  // The folder of the last backup written here, if any.
  std::optional<std::filesystem::path> lastFolder() const;

  // The safety copy the last restore of this session wrote, if any.
  std::optional<std::filesystem::path> lastSafetyCopy() const;

 private:
  BackupStorage* storage_;
  Database* database_ = nullptr;
  std::unique_ptr<ServerBackup> server_;
  std::string programVersion_;
  KeptValueReader keptValue_;
  mutable std::mutex mutex_;
  std::unique_ptr<CheckedBackup> pending_;
  std::string pendingToken_;
  RestoreProgressState progress_;
  std::optional<std::filesystem::path> lastFolder_;
  std::optional<std::filesystem::path> lastSafetyCopy_;
};

// What a merge would do with the product values of `backup` on a computer keeping `keptHere`
// (by key of kBackupValueKeys; a key absent was never stored here).
struct MergeValuesNote {
  bool keepsFactoryValues = false;  // nothing saved here: the backup's values are not loaded
  bool keepsOwnValues = false;      // values saved here, other than the backup's, stay
};
MergeValuesNote mergeValuesNote(const std::map<std::string, nlohmann::json>& backup,
                                const std::map<std::string, nlohmann::json>& keptHere);

// The current time as a backup records it: UTC, ISO 8601 with milliseconds.
std::string utcTimestampNow();

// Adds the backup commands both programs answer, answered from `desk` (without it they reject):
//   backup_document     {scope?}         -> the backup document of everything kept now; on a shared server of
//                                          this plant's records, or with {scope: "all"} every plant's (background)
//   backup_restore      {token, mode}    -> the restore outcome; mode "merge" or "replace" (background)
//   backup_progress     {}               -> {running, recordsDone, recordCount} of the restore under way,
//                                          answered beside it
//   backup_discard      {}               -> forgets the backup being previewed
//   backup_open_folder  {of?}            -> opens, with `opener` (empty: the system's own), the folder of the last
//   backup written, or
//                                          with {of: "safetyCopy"} the folder of the last restore's safety copy
void addBackupCommands(HostCommandTable& table, BackupDesk* desk, std::string opener);

// The scope a backup command names: {scope: "all"} every plant, otherwise this plant. Throws
// BackupError on a scope it does not know.
BackupScope backupScopeOf(const nlohmann::json& args);

}  // namespace verimora

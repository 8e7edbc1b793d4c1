/*
 * Writes backups, holds one checked backup between its preview and its restore, and registers the
 * commands that drive this. inspect() parses a text, keeps the result and issues a token;
 * restore() accepts only that token and takes the backup out, so each preview can be applied once
 * at most. With a shared server set, documents and restores go through ServerBackup instead of the
 * local storage. `mutex_` guards the pending backup, the progress and the remembered paths, and is
 * held only briefly so that progress can be read during a long restore.
 */
#include "backup/backup_commands.hpp"

#include "platform/file_system.hpp"
#include "platform/process_launcher.hpp"
#include "storage/database.hpp"
#include "storage/kept_keys.hpp"
#include "storage/postgres_storage.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

namespace verimora {

namespace {

namespace fs = std::filesystem;

// Four random values of eight hex digits each make 32 characters. Each write puts its terminator
// at the next one's start, where it is overwritten, and the last one fills the 33rd byte.
std::string newToken() {
  std::random_device device;
  char token[33];
  for (int i = 0; i < 4; ++i) std::snprintf(token + i * 8, 9, "%08x", static_cast<unsigned>(device()));
  return token;
}

// What this computer keeps of the values a backup can carry; nothing when that is unknown. The
// note built from it is advice: a database that cannot be read here leaves it unsaid, and the
// restore itself reports that failure.
std::optional<std::map<std::string, nlohmann::json>> keptValues(const KeptValueReader& read) {
  // An absent result differs from an empty map: empty means nothing is stored here, which could
  // make the note announce factory values, while absent leaves both flags false.
  if (!read) return std::nullopt;
  std::map<std::string, nlohmann::json> kept;
  try {
    for (const auto key : kBackupValueKeys) {
      // A stored null counts as nothing stored, so mergeValuesNote() sees the key as missing.
      if (auto value = read(key); value && !value->is_null()) kept.emplace(std::string(key), std::move(*value));
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return kept;
}

}  // namespace

// At most one flag comes back true. If the backup holds a value of 5 where this computer has 4,
// the merge drops the 5, and kStandardsSavedKey decides which flag says so. Values kept here that
// the backup lacks raise no flag, since a merge loses nothing by them.
MergeValuesNote mergeValuesNote(const std::map<std::string, nlohmann::json>& backup,
                                const std::map<std::string, nlohmann::json>& keptHere) {
  // A merge leaves every product value as it is here, so it drops exactly the backup's values
  // that differ from this computer's.
  const bool dropsSome = std::any_of(backup.begin(), backup.end(), [&](const auto& entry) {
    const auto here = keptHere.find(entry.first);
    return here == keptHere.end() || here->second != entry.second;
  });
  if (!dropsSome) return {};
  const bool savedHere = keptHere.count(std::string(kStandardsSavedKey)) != 0;
  return {.keepsFactoryValues = !savedHere, .keepsOwnValues = savedHere};
}

std::string utcTimestampNow() {
  const auto now = std::chrono::system_clock::now();
  const auto seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder after whole seconds: 1700000000123 ms leaves 123. The format below pads it to
  // three digits, so 7 ms is written as ".007Z".
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::tm utc = platform::utcTime(seconds);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char full[40];
  std::snprintf(full, sizeof full, "%s.%03dZ", text, static_cast<int>(millis));
  return full;
}

BackupDesk::BackupDesk(BackupStorage* storage, std::string programVersion, KeptValueReader keptValue)
    : storage_(storage), programVersion_(std::move(programVersion)), keptValue_(std::move(keptValue)) {}

// Passes the database on as the storage and also as the source of kept values. A null database is
// accepted: the reader then finds nothing, and document() and restore() throw BackupError.
BackupDesk::BackupDesk(Database* database, std::string programVersion)
    : BackupDesk(database, std::move(programVersion),
                 [database](std::string_view key) -> std::optional<nlohmann::json> {
                   if (database == nullptr) return std::nullopt;
                   return database->get(key);
                 }) {
  // A delegating constructor cannot initialise members beside the delegation, so this is assigned
  // here. useSharedServer() does nothing without it.
  database_ = database;
}

// Has no effect on a null server or on a desk made from a plain BackupStorage. It replaces
// `server_` and `keptValue_` without taking `mutex_`, so call it before other threads use the
// desk.
void BackupDesk::useSharedServer(PostgresStorage* server) {
  if (server == nullptr || database_ == nullptr) return;
  server_ = std::make_unique<ServerBackup>(*database_, *server);
  // The saved standards a merge would keep are the server's.
  keptValue_ = [database = database_, server](std::string_view key) -> std::optional<nlohmann::json> {
    if (key == kStandardsSavedKey) return server->getVersioned(key).value;
    return database->get(key);
  };
}

std::string BackupDesk::document(std::string_view createdAt, BackupScope scope) const {
  if (server_) return server_->document(programVersion_, createdAt, scope);
  if (storage_ == nullptr) throw BackupError("Veri deposu açık değil");
  return storage_->backupDocument(programVersion_, createdAt);
}

// The document is built and written before the lock is taken, so a slow disk does not hold up
// restoreProgress(). If building or writing throws, the folder remembered earlier stays.
nlohmann::json BackupDesk::exportTo(const fs::path& path, std::string_view createdAt, BackupScope scope) {
  const auto text = document(createdAt, scope);
  writeFileAtomically(path, text);
  const auto folder = path.parent_path();
  {
    const std::lock_guard lock(mutex_);
    lastFolder_ = folder;
  }
  return {{"path", platform::utf8Path(path)}, {"folder", platform::utf8Path(folder)}, {"fileBytes", text.size()}};
}

nlohmann::json BackupDesk::inspect(std::string text, std::string_view fileName) {
  // Dropped before the new text is checked, so a failure below cannot leave the previous backup
  // restorable under its old token.
  discard();
  // Measured now because the text is moved into checkBackup() on the next line.
  const auto fileBytes = text.size();
  auto backup = std::make_unique<CheckedBackup>(checkBackup(std::move(text)));
  auto preview = backupPreviewJson(*backup, fileName, fileBytes);
  const auto kept = keptValues(keptValue_);
  const auto note = kept ? mergeValuesNote(backup->values, *kept) : MergeValuesNote{};
  preview["mergeKeepsFactoryValues"] = note.keepsFactoryValues;
  preview["mergeKeepsOwnValues"] = note.keepsOwnValues;
  if (server_) preview["target"] = server_->target(*backup);
  // Locked only once checking and the preview are finished; the backup and its token change
  // together, so restore() never sees one without the other.
  const std::lock_guard lock(mutex_);
  pending_ = std::move(backup);
  pendingToken_ = newToken();
  preview["token"] = pendingToken_;
  return preview;
}

nlohmann::json BackupDesk::inspectFile(const fs::path& path) {
  discard();  // also when the file cannot be read
  return inspect(readBackupFile(path), platform::utf8Path(path.filename()));
}

// Once the token is accepted the backup is used up, even if the restore then fails; trying again
// means inspecting the file again.
nlohmann::json BackupDesk::restore(std::string_view token, RestoreMode mode) {
  if (storage_ == nullptr) throw BackupError("Veri deposu açık değil");
  std::unique_ptr<CheckedBackup> backup;
  {
    const std::lock_guard lock(mutex_);
    // Both tests are needed: discard() and an earlier restore clear the token, and an empty token
    // from the caller would equal it.
    if (!pending_ || token != pendingToken_) {
      throw BackupError("İncelenen yedek artık hazır değil; yedek dosyasını yeniden seçin");
    }
    backup = std::move(pending_);
    pendingToken_.clear();
    progress_ = {0, backup->records.size(), true};
  }
  // Clears `running` on return and on an exception alike, leaving the counts at their last values.
  // Its destructor locks `mutex_`, which is not recursive, so the locks in this function stay in
  // inner scopes that end first.
  struct EndProgress {
    BackupDesk& desk;
    ~EndProgress() {
      const std::lock_guard lock(desk.mutex_);
      desk.progress_.running = false;
    }
  } endProgress{*this};
  // Takes the lock for each report, which is why the restore itself must run without holding it.
  const RestoreProgress heard = [this](std::size_t done) {
    const std::lock_guard lock(mutex_);
    progress_.recordsDone = done;
  };
  const auto outcome =
      server_ ? server_->restore(*backup, mode, programVersion_, heard) : storage_->restoreBackup(*backup, mode, heard);
  // A restore that wrote no safety copy leaves the path from an earlier one in place.
  if (!outcome.safetyCopy.empty()) {
    const std::lock_guard lock(mutex_);
    lastSafetyCopy_ = platform::pathFromUtf8(outcome.safetyCopy);
  }
  return {{"mode", mode == RestoreMode::Merge ? "merge" : "replace"},
          {"recordsAdded", outcome.recordsAdded},
          {"recordsSkipped", outcome.recordsSkipped},
          {"scenariosAdded", outcome.scenariosAdded},
          {"scenariosSkipped", outcome.scenariosSkipped},
          {"scenariosRenamed", outcome.scenariosRenamed},
          {"safetyCopy", outcome.safetyCopy}};
}

// A restore already under way is not affected, because it has moved the backup into its own
// variable.
void BackupDesk::discard() {
  const std::lock_guard lock(mutex_);
  pending_.reset();
  pendingToken_.clear();
}

RestoreProgressState BackupDesk::restoreProgress() const {
  const std::lock_guard lock(mutex_);
  return progress_;
}

std::optional<fs::path> BackupDesk::lastFolder() const {
  const std::lock_guard lock(mutex_);
  return lastFolder_;
}

std::optional<fs::path> BackupDesk::lastSafetyCopy() const {
  const std::lock_guard lock(mutex_);
  return lastSafetyCopy_;
}

BackupScope backupScopeOf(const nlohmann::json& args) {
  const auto scope = args.is_object() ? args.find("scope") : args.end();
  // A missing scope, or arguments that are not an object, mean this plant alone; every plant must
  // be asked for by name. Other values, numbers included, throw.
  if (!args.is_object() || scope == args.end() || *scope == "plant") return BackupScope::ThisPlant;
  if (*scope == "all") return BackupScope::AllPlants;
  throw BackupError("Yedeklenecek kayıtlar (\"scope\") plant veya all olmalı");
}

void addBackupCommands(HostCommandTable& table, BackupDesk* desk, std::string opener) {
  table.add("backup_document",
            guardedCommand(desk,
                           [](BackupDesk& d, const nlohmann::json& args) {
                             return CommandReply::resolveJsonText(d.document(utcTimestampNow(), backupScopeOf(args)));
                           }),
            CommandWork::Background);
  table.add(
      "backup_restore",
      guardedCommand(desk,
                     [](BackupDesk& d, const nlohmann::json& args) {
                       // On JSON that is not an object find() returns end(), so a call without
                       // arguments is rejected here with a message.
                       const auto token = args.find("token");
                       if (token == args.end() || !token->is_string()) {
                         return CommandReply::reject("Geri yükleme kimliği (\"token\") eksik");
                       }
                       // Checked before restore() is called, so a misspelt mode does not use up
                       // the pending backup.
                       const auto mode = args.find("mode");
                       if (mode == args.end() || (*mode != "merge" && *mode != "replace")) {
                         return CommandReply::reject("Geri yükleme yöntemi (\"mode\") merge veya replace olmalı");
                       }
                       return CommandReply::resolve(d.restore(
                           token->get<std::string>(), *mode == "merge" ? RestoreMode::Merge : RestoreMode::Replace));
                     }),
      CommandWork::Background);
  // Needs only a short lock on the desk, so it can answer while backup_restore is still working.
  table.add("backup_progress",
            guardedCommand(desk,
                           [](BackupDesk& d, const nlohmann::json&) {
                             const auto state = d.restoreProgress();
                             return CommandReply::resolve({{"running", state.running},
                                                           {"recordsDone", state.recordsDone},
                                                           {"recordCount", state.recordCount}});
                           }),
            CommandWork::Beside);
  table.add("backup_discard",
            guardedCommand(desk,
                           [](BackupDesk& d, const nlohmann::json&) {
                             d.discard();
                             return CommandReply::resolve();
                           }),
            CommandWork::Background);
  table.add("backup_open_folder",
            guardedCommand(desk, [opener = std::move(opener)](BackupDesk& d, const nlohmann::json& args) {
              // The page names which folder, never a path: the host opens only what it wrote itself.
              const auto of = args.find("of");
              std::optional<fs::path> folder;
              if (of == args.end() || *of == "backup") {
                folder = d.lastFolder();
                if (!folder) return CommandReply::reject("Bu oturumda kaydedilmiş bir yedek yok");
              } else if (*of == "safetyCopy") {
                const auto copy = d.lastSafetyCopy();
                if (!copy) return CommandReply::reject("Bu oturumda güvenlik kopyası oluşturulmadı");
                // The safety copy is remembered as a file and the last backup as a folder, so only
                // this branch takes the parent.
                folder = copy->parent_path();
              } else {
                return CommandReply::reject("Açılacak klasör (\"of\") backup veya safetyCopy olmalı");
              }
              const auto target = platform::utf8Path(*folder);
              const auto launched = opener.empty() ? openWithSystem(target) : launchDetached({opener, target});
              if (!launched.ok()) return CommandReply::reject("Klasör açılamadı: " + launched.error);
              return CommandReply::resolve();
            }));
}

}  // namespace verimora

/*
 * Builds in one constructor what a served page's commands run on, each step relying on the one
 * before: the folder is made, locked and cleared of unfinished copies before its database is
 * opened. A chosen shared server is then attached to the backup desk. The command table comes last
 * because it takes raw pointers to objects the host owns. If a step throws, the members already
 * built are released, the folder's lock among them.
 */
#include "serve/page_host.hpp"

#include "app/product_identity.hpp"
#include "platform/file_system.hpp"
#include "storage/safety_copy.hpp"

#include <system_error>

namespace verimora {

PageHost::PageHost(const std::filesystem::path& dataFolder, const std::string& programName,
                   const SharedChoice& sharedChoice, const std::string& computerName, std::ostream& log)
    : config_(buildAppConfig()) {
  const auto shownFolder = platform::utf8Path(dataFolder);
  std::error_code io;
  // With `io` passed, a failure is reported there rather than thrown as filesystem_error, so it
  // can leave as a PageHostError naming the folder.
  std::filesystem::create_directories(dataFolder, io);
  if (io) throw PageHostError("veri klasörü oluşturulamadı: " + shownFolder + ": " + io.message());
  // Held until the host ends: a second program on the same data would write over this one's values.
  try {
    folderLock_ = DataFolderLock::tryAcquire(dataFolder, programName);
  } catch (const DataFolderLockError& e) {
    throw PageHostError(e.what());
  }
  // An empty lock means another holder, while a failed attempt throws above. The holder may be
  // unknown, and then the message leaves out the parentheses.
  if (!folderLock_) {
    const auto holder = DataFolderLock::holderOf(dataFolder);
    throw PageHostError("veri klasörü başka bir programda açık: " + shownFolder +
                        (holder ? " (" + describeHolder(*holder) + ")" : std::string()) +
                        "; aynı veriler iki programda birden açılamaz");
  }
  // A safety copy cut short by a stop in an earlier run; only the folder's holder may take it away.
  removeUnfinishedSafetyCopies(*folderLock_);

  auto opened = Database::open(dataFolder / "verimora.db");
  if (opened.report.recovered) {
    log << programName << ": " << opened.report.reason << " Eski dosya: " << opened.report.setAsidePath << '\n';
  }
  database_ = std::move(opened.database);
  backups_ = std::make_unique<BackupDesk>(database_.get(), std::string(kProductIdentity.version));

  std::string plant;
  // An empty std::function would throw if called, so it is tested first. Without a location,
  // `shared_` stays null and `plant` empty.
  if (auto location = sharedChoice ? sharedChoice(*database_) : std::nullopt) {
    plant = location->plant;
    shared_ = std::make_unique<SharedServer>(location->settings, PostgresIdentity{plant, computerName}, dataFolder);
    backups_->useSharedServer(&shared_->storage());
    log << programName << ": kayıtlar paylaşılan sunucuda: " << location->settings.host << ':'
        << location->settings.port << '/' << location->settings.database << ", tesis " << plant << '\n';
    // Out of reach at start is no reason to stop: shifts wait on this computer until it is back.
    try {
      log << programName << ": PostgreSQL " << shared_->storage().serverVersion() << '\n';
    } catch (const ServerUnreachable& e) {
      // Only ServerUnreachable is absorbed; any other exception ends the construction. The waiting
      // count below is read either way.
      log << programName << ": " << e.what() << '\n';
    }
    if (const auto waiting = shared_->records().waitingCount(); waiting > 0) {
      log << programName << ": sunucuya gönderilmeyi bekleyen " << waiting << " vardiya var\n";
    }
  }
  // Without a shared server its five pointers are null. With one, `records` and `outbox` are the
  // same object, as are `scenarios` and `sharedStorage`.
  commands_ = makeHostCommands({.productPageUrl = config_.productPageUrl,
                                .database = database_.get(),
                                .backups = backups_.get(),
                                .records = shared_ ? &shared_->records() : nullptr,
                                .scenarios = shared_ ? &shared_->storage() : nullptr,
                                .sharedChanges = shared_ ? &shared_->watcher() : nullptr,
                                .sharedStorage = shared_ ? &shared_->storage() : nullptr,
                                .plant = plant,
                                .outbox = shared_ ? &shared_->records() : nullptr});
}

PageHost::~PageHost() = default;

}  // namespace verimora

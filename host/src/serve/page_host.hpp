#pragma once

// The host behind a page served over HTTP, assembled once for the programs that serve it: the page
// server (verimora-serve) and the Windows program. It holds the data folder, opens its database,
// connects the shared server where one is chosen, and answers the page's commands.

#include "app/app_config.hpp"
#include "app/shared_server.hpp"
#include "backup/backup_commands.hpp"
#include "bridge/host_commands.hpp"
#include "storage/data_folder_lock.hpp"
#include "storage/data_location.hpp"
#include "storage/database.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace verimora {

// Why the data folder cannot be used, in Turkish, for the program to show before it ends.
class PageHostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PageHost {
 public:
  // Which shared server the opened database's records go to, if any: given on the command line, or
  // read from the database's kept choice, as the desktop program does.
  using SharedChoice = std::function<std::optional<SharedLocation>(const Database& database)>;

  // Takes `dataFolder` (created when missing) for this program alone and opens its database; what it
  // finds worth saying (a recovered database, the shared server's state) goes to `log`, each line
  // led by `programName`. Throws PageHostError when the folder is held by another program or cannot be
  // made, and the database's own errors when it cannot be opened.
  PageHost(const std::filesystem::path& dataFolder, const std::string& programName, const SharedChoice& sharedChoice,
           const std::string& computerName, std::ostream& log);
  ~PageHost();
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  const AppConfig& config() const { return config_; }
  const HostCommandTable& commands() const { return commands_; }
  BackupDesk& backups() { return *backups_; }

 private:
  // Ended in the reverse order: the commands first, then what they use, the folder's lock last.
  AppConfig config_;
  std::optional<DataFolderLock> folderLock_;
  std::unique_ptr<Database> database_;
  std::unique_ptr<BackupDesk> backups_;
  std::unique_ptr<SharedServer> shared_;
  HostCommandTable commands_;
};

}  // namespace verimora

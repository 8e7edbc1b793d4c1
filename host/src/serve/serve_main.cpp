// verimora-serve --port N --data-dir DIR
//
// Serves the embedded page on 127.0.0.1 for browsers and tests, keeping its data
// in DIR/verimora.db. The first line on standard output is the page address.

#include "app/app_config.hpp"
#include "app/product_identity.hpp"
#include "backup/backup_commands.hpp"
#include "bridge/host_commands.hpp"
#include "serve/page_server.hpp"
#include "storage/data_folder_lock.hpp"
#include "storage/database.hpp"
#include "storage/safety_copy.hpp"

#include <pthread.h>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace {

struct ServeOptions {
  int port = -1;
  std::filesystem::path dataDir;
};

constexpr const char* kUsage = "kullanım: verimora-serve --port N --data-dir KLASÖR";

std::optional<ServeOptions> parseOptions(int argc, char** argv, std::string& error) {
  ServeOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) {
      error = option + " için değer eksik";
      return std::nullopt;
    }
    const std::string value = argv[++i];
    if (option == "--port") {
      int port = -1;
      const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (status != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
        error = "geçersiz bağlantı noktası: " + value;
        return std::nullopt;
      }
      options.port = port;
    } else if (option == "--data-dir") {
      options.dataDir = value;
    } else {
      error = "bilinmeyen seçenek: " + option;
      return std::nullopt;
    }
  }
  if (options.port < 0 || options.dataDir.empty()) {
    error = "--port ve --data-dir gerekli";
    return std::nullopt;
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = parseOptions(argc, argv, error);
  if (!options) {
    std::cerr << "verimora-serve: " << error << '\n' << kUsage << '\n';
    return 2;
  }

  std::error_code io;
  std::filesystem::create_directories(options->dataDir, io);
  if (io) {
    std::cerr << "verimora-serve: veri klasörü oluşturulamadı: " << options->dataDir.string() << ": " << io.message()
              << '\n';
    return 1;
  }
  // Held until the process ends: a second program on the same data would write over this one's values.
  std::optional<verimora::DataFolderLock> folderLock;
  try {
    folderLock = verimora::DataFolderLock::tryAcquire(options->dataDir, "verimora-serve");
  } catch (const verimora::DataFolderLockError& e) {
    std::cerr << "verimora-serve: " << e.what() << '\n';
    return 1;
  }
  if (!folderLock) {
    const auto holder = verimora::DataFolderLock::holderOf(options->dataDir);
    std::cerr << "verimora-serve: veri klasörü başka bir programda açık: " << options->dataDir.string()
              << (holder ? " (" + verimora::describeHolder(*holder) + ")" : std::string())
              << "; aynı veriler iki programda birden açılamaz\n";
    return 1;
  }
  // A safety copy cut short by a stop in an earlier run; only the folder's holder may take it away.
  verimora::removeUnfinishedSafetyCopies(*folderLock);

  // Block the stop signals before any thread starts so only the signal thread sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    const auto config = verimora::buildAppConfig();
    const auto opened = verimora::Database::open(options->dataDir / "verimora.db");
    if (opened.report.recovered) {
      std::cerr << "verimora-serve: " << opened.report.reason << " Eski dosya: " << opened.report.setAsidePath << '\n';
    }
    verimora::BackupDesk backups(opened.database.get(), std::string(verimora::kProductIdentity.version));
    const auto commands = verimora::makeHostCommands(
        {.productPageUrl = config.productPageUrl, .database = opened.database.get(), .backups = &backups});
    verimora::PageServer server(config.pages, commands, {}, &backups);
    const int port = server.bind(options->port);
    if (port <= 0) {
      std::cerr << "verimora-serve: 127.0.0.1:" << options->port << " dinlenemiyor: " << server.bindFailure()
                << "; başka bir port seçin (--port)\n";
      return 1;
    }
    std::cout << server.origin() << '/' << std::endl;

    std::thread([&server, stopSignals] {
      int received = 0;
      sigwait(&stopSignals, &received);
      server.stop();
    }).detach();

    return server.run() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "verimora-serve: " << e.what() << '\n';
    return 1;
  }
}

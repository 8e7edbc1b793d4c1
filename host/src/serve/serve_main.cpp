// verimora-serve --port N --data-dir DIR [--database postgresql://USER@HOST:PORT/DB --plant NAME
//                                          [--password-file FILE] [--client-cert FILE --client-key FILE]]
//
// Serves the embedded page on 127.0.0.1 for browsers and tests, keeping its data
// in DIR/verimora.db. With --database, saved shifts and calculations are kept on that shared
// PostgreSQL server instead, under the plant NAME; the password comes from PGPASSWORD or from
// FILE (mode 0600), never from the command line; a client certificate and its key, from the
// options or the address (sslcert, sslkey), sign in where the server asks for one. The first
// line on standard output is the page address.

#include "app/app_config.hpp"
#include "app/product_identity.hpp"
#include "app/shared_server.hpp"
#include "backup/backup_commands.hpp"
#include "bridge/host_commands.hpp"
#include "serve/page_server.hpp"
#include "storage/data_folder_lock.hpp"
#include "storage/database.hpp"
#include "storage/postgres_address.hpp"
#include "storage/safety_copy.hpp"

#include <pthread.h>
#include <unistd.h>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace {

struct ServeOptions {
  int port = -1;
  std::filesystem::path dataDir;
  std::string database;  // the shared server's address; empty: everything in dataDir
  std::string plant;
  std::filesystem::path passwordFile;
  std::string clientCertFile;  // over the address's sslcert when given
  std::string clientKeyFile;
};

constexpr const char* kUsage =
    "kullanım: verimora-serve --port N --data-dir KLASÖR "
    "[--database postgresql://KULLANICI@SUNUCU:PORT/VERİTABANI --plant TESİS [--password-file DOSYA] "
    "[--client-cert DOSYA --client-key DOSYA]]";

// This computer's name, as the records it saves on the shared server carry it.
std::string computerName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "verimora-serve";
  return name;
}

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
    } else if (option == "--database") {
      options.database = value;
    } else if (option == "--plant") {
      options.plant = value;
    } else if (option == "--password-file") {
      options.passwordFile = value;
    } else if (option == "--client-cert") {
      options.clientCertFile = value;
    } else if (option == "--client-key") {
      options.clientKeyFile = value;
    } else {
      error = "bilinmeyen seçenek: " + option;
      return std::nullopt;
    }
  }
  if (options.port < 0 || options.dataDir.empty()) {
    error = "--port ve --data-dir gerekli";
    return std::nullopt;
  }
  if (!options.database.empty() && options.plant.empty()) {
    error = "--database ile --plant (tesis adı) gerekli";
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
    std::unique_ptr<verimora::SharedServer> shared;
    if (!options->database.empty()) {
      auto settings = verimora::parsePostgresAddress(options->database);
      if (!options->clientCertFile.empty()) settings.clientCertFile = options->clientCertFile;
      if (!options->clientKeyFile.empty()) settings.clientKeyFile = options->clientKeyFile;
      if (!options->passwordFile.empty()) {
        settings.password = verimora::readPasswordFile(options->passwordFile);
      } else if (const char* password = std::getenv("PGPASSWORD"); password != nullptr) {
        settings.password = password;
      }
      shared = std::make_unique<verimora::SharedServer>(
          settings, verimora::PostgresIdentity{options->plant, computerName()}, options->dataDir);
      backups.useSharedServer(&shared->storage());
      std::cerr << "verimora-serve: kayıtlar paylaşılan sunucuda: " << settings.host << ':' << settings.port << '/'
                << settings.database << ", tesis " << options->plant << '\n';
      // Out of reach at start is no reason to stop: shifts wait on this computer until it is back.
      try {
        const auto version = shared->storage().serverVersion();
        std::cerr << "verimora-serve: PostgreSQL " + version + '\n';
      } catch (const verimora::ServerUnreachable& e) {
        std::cerr << "verimora-serve: " << e.what() << '\n';
      }
      if (const auto waiting = shared->records().waitingCount(); waiting > 0) {
        std::cerr << "verimora-serve: sunucuya gönderilmeyi bekleyen " << waiting << " vardiya var\n";
      }
    }
    const auto commands = verimora::makeHostCommands({.productPageUrl = config.productPageUrl,
                                                      .database = opened.database.get(),
                                                      .backups = &backups,
                                                      .records = shared ? &shared->records() : nullptr,
                                                      .scenarios = shared ? &shared->storage() : nullptr,
                                                      .sharedChanges = shared ? &shared->watcher() : nullptr,
                                                      .sharedStorage = shared ? &shared->storage() : nullptr,
                                                      .plant = options->plant,
                                                      .outbox = shared ? &shared->records() : nullptr});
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

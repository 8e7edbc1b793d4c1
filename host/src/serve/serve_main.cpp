// verimora-serve --port N --data-dir DIR [--database postgresql://USER@HOST:PORT/DB --plant NAME
//                                          [--password-file FILE] [--client-cert FILE --client-key FILE]]
//
// Serves the embedded page on 127.0.0.1 for browsers and tests, keeping its data
// in DIR/verimora.db. With --database, saved shifts and calculations are kept on that shared
// PostgreSQL server instead, under the plant NAME; the password comes from PGPASSWORD or from
// FILE (mode 0600), never from the command line; a client certificate and its key, from the
// options or the address (sslcert, sslkey), sign in where the server asks for one. The first
// line on standard output is the page address.

#include "platform/file_system.hpp"
#include "platform/program_start.hpp"
#include "serve/page_host.hpp"
#include "serve/page_server.hpp"
#include "storage/postgres_address.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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

std::optional<ServeOptions> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
  ServeOptions options;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (i + 1 >= arguments.size()) {
      error = option + " için değer eksik";
      return std::nullopt;
    }
    const std::string& value = arguments[++i];
    if (option == "--port") {
      int port = -1;
      const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (status != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
        error = "geçersiz bağlantı noktası: " + value;
        return std::nullopt;
      }
      options.port = port;
    } else if (option == "--data-dir") {
      options.dataDir = verimora::platform::pathFromUtf8(value);
    } else if (option == "--database") {
      options.database = value;
    } else if (option == "--plant") {
      options.plant = value;
    } else if (option == "--password-file") {
      options.passwordFile = verimora::platform::pathFromUtf8(value);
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
  const auto options = parseOptions(verimora::platform::programArguments(argc, argv), error);
  if (!options) {
    std::cerr << "verimora-serve: " << error << '\n' << kUsage << '\n';
    return 2;
  }
  // Before any thread starts, so that a stop reaches only the thread that waits for it.
  verimora::platform::holdStopRequests();

  try {
    const auto sharedChoice = [&options](const verimora::Database&) -> std::optional<verimora::SharedLocation> {
      if (options->database.empty()) return std::nullopt;
      verimora::SharedLocation location{.settings = verimora::parsePostgresAddress(options->database),
                                        .plant = options->plant};
      auto& settings = location.settings;
      if (!options->clientCertFile.empty()) settings.clientCertFile = options->clientCertFile;
      if (!options->clientKeyFile.empty()) settings.clientKeyFile = options->clientKeyFile;
      if (!options->passwordFile.empty()) {
        settings.password = verimora::readPasswordFile(options->passwordFile);
      } else if (const char* password = std::getenv("PGPASSWORD"); password != nullptr) {
        settings.password = password;
      }
      return location;
    };
    verimora::PageHost host(options->dataDir, "verimora-serve", sharedChoice,
                            verimora::platform::computerName("verimora-serve"), std::cerr);
    verimora::PageServer server(host.config().pages, host.commands(), {}, &host.backups());
    const int port = server.bind(options->port);
    if (port <= 0) {
      std::cerr << "verimora-serve: 127.0.0.1:" << options->port << " dinlenemiyor: " << server.bindFailure()
                << "; başka bir port seçin (--port)\n";
      return 1;
    }
    std::cout << server.origin() << '/' << std::endl;

    std::thread([&server] {
      verimora::platform::waitForStopRequest();
      server.stop();
    }).detach();

    return server.run() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "verimora-serve: " << e.what() << '\n';
    return 1;
  }
}

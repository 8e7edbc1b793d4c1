#include "storage/location_commands.hpp"

#include "platform/secret_store.hpp"
#include "storage/data_location.hpp"
#include "storage/postgres_storage.hpp"
#include "storage/postgres_watcher.hpp"

#include <stdexcept>
#include <string>

namespace verimora {

namespace {

// The server a command names: its location as the settings keep it, and the password typed.
PostgresSettings namedServer(const nlohmann::json& args) {
  const auto location = args.find("location");
  if (location == args.end() || !location->is_object()) {
    throw std::invalid_argument("Veri konumu (\"location\") bir nesne olmalı");
  }
  auto shared = *location;
  shared["mode"] = "shared";
  auto server = sharedLocationOf(shared);
  const auto password = args.find("password");
  if (password != args.end() && !password->is_string()) throw std::invalid_argument("Parola bir metin olmalı");
  server->settings.password = password == args.end() ? "" : password->get<std::string>();
  return server->settings;
}

bool sameServer(const PostgresSettings& a, const PostgresSettings& b) {
  return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user;
}

}  // namespace

void addDataLocationCommands(HostCommandTable& table, PostgresStorage* running, PostgresWatcher* watcher) {
  // Both wait on the network: background work, like every command that waits on storage.
  table.add(
      "storage_test",
      [](const nlohmann::json& args) {
        try {
          const auto check = checkConnection(namedServer(args));
          return CommandReply::resolve({{"version", check.serverVersion}, {"roundTripMs", check.roundTripMs}});
        } catch (const std::exception& error) {
          return CommandReply::reject(error.what());
        }
      },
      CommandWork::Background);
  table.add(
      "storage_password_keep",
      [running, watcher](const nlohmann::json& args) {
        try {
          const auto server = namedServer(args);
          const bool keyring = keepServerPassword(server, server.password);
          const bool inUse = running != nullptr && sameServer(running->settings(), server);
          if (inUse) {
            running->setPassword(server.password);
            if (watcher != nullptr) watcher->setPassword(server.password);
          }
          return CommandReply::resolve({{"keyring", keyring}, {"inUse", inUse}});
        } catch (const std::exception& error) {
          return CommandReply::reject(error.what());
        }
      },
      CommandWork::Background);
}

}  // namespace verimora

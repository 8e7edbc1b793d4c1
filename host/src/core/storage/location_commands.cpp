#include "storage/location_commands.hpp"

#include "platform/secret_store.hpp"
#include "storage/data_location.hpp"
#include "storage/database.hpp"
#include "storage/postgres_storage.hpp"
#include "storage/postgres_watcher.hpp"

#include <set>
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

// What moving this computer's data to the server would add, or, with `confirm`, what it added.
nlohmann::json moveToServer(Database& local, PostgresStorage& server, bool confirm) {
  const auto listed = local.recordsBetween("0001-01-01", "9999-12-31");
  std::vector<std::string> ids;
  ids.reserve(listed.size());
  for (const auto& record : listed) ids.push_back(record.id);
  const auto held = server.heldRecordIds(ids);
  const auto scenarios = local.scenarios();
  if (!confirm) {
    std::size_t scenariosNew = 0;
    std::set<std::string> serverNames;
    std::set<std::string> serverIds;
    for (const auto& scenario : server.scenarios()) {
      serverNames.insert(scenario.name);
      serverIds.insert(scenario.id);
    }
    for (const auto& scenario : scenarios) {
      if (!serverIds.contains(scenario.id) && !serverNames.contains(scenario.name)) ++scenariosNew;
    }
    return {{"records", listed.size()},
            {"recordsNew", listed.size() - held.size()},
            {"scenarios", scenarios.size()},
            {"scenariosNew", scenariosNew}};
  }
  std::size_t recordsAdded = 0;
  for (const auto& record : listed) {
    if (held.contains(record.id)) continue;
    if (const auto full = local.findRecord(record.id); full && server.importRecord(*full)) ++recordsAdded;
  }
  std::size_t scenariosAdded = 0;
  for (const auto& scenario : scenarios) {
    if (server.importScenario(scenario)) ++scenariosAdded;
  }
  return {{"recordsAdded", recordsAdded},
          {"recordsSkipped", listed.size() - recordsAdded},
          {"scenariosAdded", scenariosAdded},
          {"scenariosSkipped", scenarios.size() - scenariosAdded}};
}

void addDataLocationCommands(HostCommandTable& table, PostgresStorage* running, PostgresWatcher* watcher,
                             Database* local) {
  table.add(
      "storage_move",
      [running, local](const nlohmann::json& args) {
        if (running == nullptr || local == nullptr) {
          return CommandReply::reject("Bu program paylaşılan bir sunucuya bağlı değil: önce Veri Konumu'nu seçin");
        }
        try {
          const auto confirm = args.find("confirm");
          return CommandReply::resolve(
              moveToServer(*local, *running, confirm != args.end() && confirm->is_boolean() && confirm->get<bool>()));
        } catch (const std::exception& error) {
          return CommandReply::reject(error.what());
        }
      },
      CommandWork::Background);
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

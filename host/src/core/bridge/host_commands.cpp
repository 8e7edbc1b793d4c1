#include "bridge/host_commands.hpp"

#include "app/product_identity.hpp"
#include "backup/backup_commands.hpp"
#include "export/table_export.hpp"
#include "platform/file_system.hpp"
#include "platform/process_launcher.hpp"
#include "records/outbox_storage.hpp"
#include "records/record_commands.hpp"
#include "scenarios/scenario_commands.hpp"
#include "storage/database.hpp"
#include "storage/kept_keys.hpp"
#include "storage/location_commands.hpp"
#include "storage/postgres_storage.hpp"
#include "storage/postgres_watcher.hpp"
#include "text/json_document.hpp"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace verimora {

namespace {

// The "key" argument; a missing or non-text key throws the text to reject with.
const std::string& keyArgument(const nlohmann::json& args) {
  const auto key = args.find("key");
  if (key == args.end()) throw std::invalid_argument("Anahtar (\"key\") eksik");
  if (!key->is_string()) throw std::invalid_argument("Anahtar (\"key\") metin olmalı");
  return key->get_ref<const std::string&>();
}

// The "expectedVersion" argument, when given: a write that must not replace another writer's newer one.
std::optional<std::int64_t> expectedVersionArgument(const nlohmann::json& args) {
  const auto expected = args.find("expectedVersion");
  if (expected == args.end()) return std::nullopt;
  const bool fits = expected->is_number_unsigned()
                        ? expected->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)
                        : expected->is_number_integer() && expected->get<std::int64_t>() >= 0;
  if (!fits) {
    throw std::invalid_argument("Beklenen sürüm (\"expectedVersion\") sıfır ya da pozitif bir tam sayı olmalı");
  }
  return expected->get<std::int64_t>();
}

// A write that expected a version: the new version, or what the other writer stored first, for the page to merge.
CommandReply versionedWriteReply(const VersionedWrite& outcome) {
  if (outcome.written) return CommandReply::resolve({{"version", outcome.stored.version}});
  return CommandReply::resolve(
      {{"conflict", true}, {"value", outcome.stored.value.value_or(nullptr)}, {"version", outcome.stored.version}});
}

nlohmann::json storeStatus(const Database& database, const OpenReport& report) {
  return {
      {"path", platform::utf8Path(database.path())},
      {"recovered", report.recovered},
      {"setAsidePath", report.setAsidePath},
      {"reason", report.reason},
      {"keptValues", report.keptValues},
      {"keptDatabase", report.keptDatabase},
      {"diskFull", report.diskFull},
  };
}

// A write of the shared values while the server is away is refused, not kept to send later: the
// standards another computer may change meanwhile are never overwritten from a stale copy.
template <typename Write>
CommandReply refusedWhileAway(Write write) {
  try {
    return write();
  } catch (const ServerUnreachable& e) {
    return CommandReply::reject(std::string(kStandardsRefusedAway) + ": " + e.what() +
                                ". Sunucuya yeniden ulaşıldığında tekrar kaydedin.");
  }
}

void addStoreCommands(HostCommandTable& table, Database* database, VersionedValueStorage* shared) {
  // The values several computers share live on the shared server when there is one; every other
  // value (working values, screen settings) stays in this computer's file.
  const auto storeOf = [shared](Database& db, std::string_view key) -> VersionedValueStorage& {
    if (shared != nullptr && key == kStandardsSavedKey) return *shared;
    return db;
  };
  table.add("store_get",
            guardedCommand(database,
                           [storeOf](Database& db, const nlohmann::json& args) {
                             const auto& key = keyArgument(args);
                             if (&storeOf(db, key) != &db) {
                               return CommandReply::resolve(storeOf(db, key).getVersioned(key).value.value_or(nullptr));
                             }
                             return CommandReply::resolve(db.get(key).value_or(nullptr));
                           }),
            CommandWork::Background);
  // The value with its version (0 when nothing is kept), for a later write that expects it.
  table.add("store_read",
            guardedCommand(
                database,
                [storeOf](Database& db, const nlohmann::json& args) {
                  const auto& key = keyArgument(args);
                  const auto read = storeOf(db, key).getVersioned(key);
                  return CommandReply::resolve({{"value", read.value.value_or(nullptr)}, {"version", read.version}});
                }),
            CommandWork::Background);
  // Without "expectedVersion" the value replaces whatever is stored; with it, only the version given.
  table.add("store_put",
            guardedCommand(database,
                           [storeOf](Database& db, const nlohmann::json& args) {
                             const auto& key = keyArgument(args);
                             const auto value = args.find("value");
                             if (value == args.end()) return CommandReply::reject("Değer (\"value\") eksik");
                             return refusedWhileAway([&] {
                               auto& store = storeOf(db, key);
                               if (const auto expected = expectedVersionArgument(args)) {
                                 return versionedWriteReply(store.putIfVersion(key, *value, *expected));
                               }
                               store.put(key, *value);
                               return CommandReply::resolve();
                             });
                           }),
            CommandWork::Background);
  table.add("store_delete",
            guardedCommand(database,
                           [storeOf](Database& db, const nlohmann::json& args) {
                             const auto& key = keyArgument(args);
                             return refusedWhileAway([&] {
                               auto& store = storeOf(db, key);
                               if (const auto expected = expectedVersionArgument(args)) {
                                 return versionedWriteReply(store.removeIfVersion(key, *expected));
                               }
                               store.remove(key);
                               return CommandReply::resolve();
                             });
                           }),
            CommandWork::Background);
  table.add("store_status",
            guardedCommand(database,
                           [](Database& db, const nlohmann::json&) {
                             return CommandReply::resolve(storeStatus(db, db.openReport()));
                           }),
            CommandWork::Background);
  // Asked by the page once it is up: checks what opening left unchecked, so the window never waits for it.
  table.add("store_check",
            guardedCommand(database,
                           [](Database& db, const nlohmann::json&) {
                             return CommandReply::resolve(storeStatus(db, db.checkWholeFile()));
                           }),
            CommandWork::Background);
}

}  // namespace

HostCommandTable makeHostCommands(HostCommandOptions options) {
  HostCommandTable table;
  table.add("app_info", [fileDialogs = options.fileDialogs](const nlohmann::json&) {
    return CommandReply::resolve({{"name", kProductIdentity.productName},
                                  {"version", kProductIdentity.version},
                                  {"identifier", kProductIdentity.identifier},
                                  {"fileDialogs", fileDialogs}});
  });
  table.add("page_ready", [onPageReady = options.onPageReady](const nlohmann::json&) {
    if (onPageReady) onPageReady();
    return CommandReply::resolve();
  });
  table.add("open_product_page", [url = options.productPageUrl, opener = options.openerProgram](const nlohmann::json&) {
    const auto launched = opener.empty() ? openWithSystem(url) : launchDetached({opener, url});
    if (!launched.ok()) return CommandReply::reject(launched.error);
    return CommandReply::resolve();
  });
  addStoreCommands(table, options.database, options.sharedStorage);
  addRecordCommands(table, options.records != nullptr ? options.records : options.database);
  addScenarioCommands(table, options.scenarios != nullptr ? options.scenarios : options.database);
  // Asked every second by a page on the shared server: answered from memory, never from the disk.
  table.add("storage_changes",
            [watcher = options.sharedChanges, plant = options.plant, outbox = options.outbox](const nlohmann::json&) {
              if (watcher == nullptr)
                return CommandReply::resolve({{"shared", false}, {"online", true}, {"changes", 0}});
              nlohmann::json answer = {{"shared", true},
                                       {"online", watcher->online()},
                                       {"changes", watcher->changes()},
                                       {"plant", plant},
                                       {"waiting", outbox == nullptr ? 0 : outbox->waitingCount()}};
              if (!watcher->online()) answer["problem"] = watcher->problem();
              return CommandReply::resolve(std::move(answer));
            });
  // Background work like every record command, so it never runs beside another use of the storage.
  table.add("records_send_waiting",
            guardedCommand(options.outbox,
                           [](OutboxRecordStorage& outbox, const nlohmann::json&) {
                             const auto sent = outbox.sendWaiting();
                             return CommandReply::resolve({{"sent", sent.sent}, {"waiting", sent.waiting}});
                           }),
            CommandWork::Background);
  addDataLocationCommands(table, options.sharedStorage, options.sharedChanges, options.database);
  addBackupCommands(table, options.backups, options.openerProgram);
  addExportCommands(table);
  return table;
}

}  // namespace verimora

/*
 * Builds the server storage, the change watcher and the local outbox in the order their references
 * to one another require.
 */
#include "app/shared_server.hpp"

namespace verimora {

namespace {

std::unique_ptr<Database> openOutbox(const std::filesystem::path& dataFolder, OpenReport& report) {
  auto opened = Database::open(dataFolder / "outbox.db");
  report = opened.report;
  return std::move(opened.database);
}

}  // namespace

// Members initialise in declaration order: `plant_` copies the name before `identity` is moved
// from, and `outboxReport_` exists before openOutbox() assigns to it.
SharedServer::SharedServer(const PostgresSettings& settings, PostgresIdentity identity,
                           const std::filesystem::path& dataFolder)
    : plant_(identity.plant),
      storage_(settings, std::move(identity)),
      watcher_(settings),
      outbox_(openOutbox(dataFolder, outboxReport_)),
      records_(storage_, *outbox_, &watcher_) {}

}  // namespace verimora

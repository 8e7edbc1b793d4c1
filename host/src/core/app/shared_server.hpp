#pragma once

// What a program needs to keep its records on a shared PostgreSQL server: the server's storage,
// the watcher that hears other computers' changes and whether the server can be reached, and the
// outbox on this computer that keeps shifts saved while it cannot. Both programs build it the same way.

#include "records/outbox_storage.hpp"
#include "storage/database.hpp"
#include "storage/postgres_storage.hpp"
#include "storage/postgres_watcher.hpp"

#include <filesystem>
#include <memory>

namespace verimora {

class SharedServer {
 public:
  // Connects nothing yet: the storage connects at its first call, the watcher in its own thread.
  // The outbox is `outbox.db` in `dataFolder`.
  SharedServer(const PostgresSettings& settings, PostgresIdentity identity, const std::filesystem::path& dataFolder);

  PostgresStorage& storage() { return storage_; }
  PostgresWatcher& watcher() { return watcher_; }
  // The records as the commands use them: on the server, or waiting here while it is away.
  OutboxRecordStorage& records() { return records_; }
  const std::string& plant() const { return plant_; }
  // What opening the outbox found (a damaged file set aside, a full disk).
  const OpenReport& outboxReport() const { return outboxReport_; }

 private:
  std::string plant_;
  PostgresStorage storage_;
  PostgresWatcher watcher_;
  OpenReport outboxReport_;
  std::unique_ptr<Database> outbox_;
  OutboxRecordStorage records_;
};

}  // namespace verimora

#pragma once

// Saved shifts on a shared server that may drop out of reach. A shift saved while the server
// cannot be reached goes into an outbox on this computer (its own SQLite file) and is sent when the
// server is back: in saving order, each exactly once, since its identity makes the server's insert
// do nothing the second time. Until then listings show it marked as waiting, and while the server
// is away they show only the waiting shifts and say why (listingShortfall). Corrections and
// deletions need the server and are refused with the reason while it is away; a waiting shift can
// still be deleted, since it never reached the server.

#include "records/record_storage.hpp"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verimora {

class Database;
class PostgresStorage;
class PostgresWatcher;

class OutboxRecordStorage final : public RecordStorage {
 public:
  // `outbox` is a database of its own, whose records are the waiting shifts; `watcher`, when given,
  // says the server is away before a call has to wait for a connection to fail.
  OutboxRecordStorage(PostgresStorage& server, Database& outbox, const PostgresWatcher* watcher = nullptr);

  StoredRecord addRecord(std::string_view id, std::string_view date, std::string_view shift,
                         const nlohmann::json& summary, const nlohmann::json& payload) override;
  std::optional<StoredRecord> findRecord(std::string_view id) const override;
  // The waiting shifts are this plant's: every plant's listing holds them too.
  std::vector<ListedRecord> recordsBetween(std::string_view from, std::string_view to,
                                           PlantScope plants = PlantScope::ThisPlant) const override;
  std::vector<ListedRecord> summariesBetween(std::string_view from, std::string_view to,
                                             PlantScope plants = PlantScope::ThisPlant) const override;
  std::vector<int> recordYears(PlantScope plants = PlantScope::ThisPlant) const override;
  std::vector<std::string> recordPlants() const override;
  std::optional<StoredRecord> correctRecordPurchase(std::string_view id, const nlohmann::json& correction,
                                                    const nlohmann::json& summary,
                                                    std::optional<std::int64_t> expectedVersion = {}) override;
  bool removeRecord(std::string_view id) override;
  std::optional<std::string> listingShortfall() const override { return shortfall_; }

  struct Sent {
    std::size_t sent = 0;     // delivered by this call (or found on the server already)
    std::size_t waiting = 0;  // still in the outbox
  };
  // Sends the waiting shifts, oldest first, and stops at the first the server cannot take now:
  // later ones wait behind it, so the server receives them in saving order.
  Sent sendWaiting();

  // Shifts in the outbox; safe to read from any thread.
  std::size_t waitingCount() const { return waiting_.load(); }

 private:
  // Why the server is known to be away, without trying it; nothing when it may be reached.
  std::optional<std::string> knownAway() const;
  // Sends what waits before a call that changes records; a refusal leaves the rest to the next attempt.
  void sendWaitingFirst();
  // Keeps the shift in the outbox and returns it as a listing shows it.
  StoredRecord keepWaiting(std::string_view id, std::string_view date, std::string_view shift,
                           const nlohmann::json& summary, const nlohmann::json& payload);
  std::vector<ListedRecord> waitingBetween(std::string_view from, std::string_view to) const;
  // Reads from the server with the waiting shifts added; only the waiting ones while it is away.
  std::vector<ListedRecord> listed(std::string_view from, std::string_view to, bool summariesOnly,
                                   PlantScope plants) const;
  void countWaiting();

  PostgresStorage& server_;
  Database& outbox_;
  const PostgresWatcher* watcher_;
  std::atomic<std::size_t> waiting_{0};
  mutable std::optional<std::string> shortfall_;
};

}  // namespace verimora

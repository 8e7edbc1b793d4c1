#pragma once

// What other computers change on the shared server, heard as it happens: a connection of its own
// LISTENs for the notices every write sends, and counts them, so a page that asks cheaply and
// often knows when to read its records again. It also tells whether the server can be reached,
// and connects again, waiting longer each time, when the connection drops.

#include "platform/socket_wait.hpp"
#include "storage/postgres_connection.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace verimora {

// The channel every write notifies, with what changed ("records", "scenarios") as its payload.
inline constexpr const char* kChangeChannel = "verimora_changes";

class PostgresWatcher {
 public:
  explicit PostgresWatcher(PostgresSettings settings);
  ~PostgresWatcher();
  PostgresWatcher(const PostgresWatcher&) = delete;
  PostgresWatcher& operator=(const PostgresWatcher&) = delete;

  // Rises by one for every change heard; also after a reconnection, when changes may have been missed.
  std::uint64_t changes() const { return changes_.load(); }
  // Whether the listening connection stands.
  bool online() const { return online_.load(); }
  // Why the server cannot be reached, while it cannot, as it follows "Sunucuya ulaşılamıyor: ".
  std::string problem() const;
  // The password from now on; the next attempt to connect uses it.
  void setPassword(std::string password);

 private:
  void run();

  mutable std::mutex settingsLock_;
  PostgresSettings settings_;
  std::atomic<std::uint64_t> changes_{0};
  std::atomic<bool> online_{false};
  std::atomic<bool> stopping_{false};
  mutable std::mutex problemLock_;
  std::string problem_;
  platform::WakeableWait wake_;
  std::thread thread_;
};

}  // namespace verimora

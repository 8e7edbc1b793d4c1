#include "storage/postgres_watcher.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

namespace verimora {

namespace {

struct NotifyFree {
  void operator()(PGnotify* notice) const noexcept { PQfreemem(notice); }
};

}  // namespace

PostgresWatcher::PostgresWatcher(PostgresSettings settings) : settings_(std::move(settings)) {
  thread_ = std::thread([this] { run(); });
}

PostgresWatcher::~PostgresWatcher() {
  stopping_ = true;
  wake_.wake();
  if (thread_.joinable()) thread_.join();
}

void PostgresWatcher::setPassword(std::string password) {
  {
    std::lock_guard lock(settingsLock_);
    settings_.password = std::move(password);
  }
  // Tried at once rather than after the wait that follows a failed attempt.
  if (!online_) wake_.wake();
}

std::string PostgresWatcher::problem() const {
  std::lock_guard lock(problemLock_);
  return problem_;
}

void PostgresWatcher::run() {
  auto wait = std::chrono::milliseconds(250);
  while (!stopping_) {
    std::unique_ptr<PostgresConnection> connection;
    try {
      PostgresSettings settings;
      {
        std::lock_guard lock(settingsLock_);
        settings = settings_;
      }
      connection = std::make_unique<PostgresConnection>(settings);
      connection->exec(std::string("LISTEN ") + kChangeChannel, {}, "Değişiklikler dinlenemedi");
    } catch (const DatabaseError& error) {
      online_ = false;
      {
        std::lock_guard lock(problemLock_);
        // Said after "Sunucuya ulaşılamıyor: " wherever it shows, so the lead a connection failure
        // starts with is not said twice.
        constexpr std::string_view named = "Sunucuya ulaşılamadı: ";
        problem_ = error.what();
        if (problem_.starts_with(named)) problem_.erase(0, named.size());
      }
      // Cut short by a stop or a new password.
      wake_.waitForWake(wait);
      wait = std::min(wait * 2, std::chrono::milliseconds(5000));
      continue;
    }
    {
      std::lock_guard lock(problemLock_);
      problem_.clear();
    }
    online_ = true;
    wait = std::chrono::milliseconds(250);
    // What was written while nobody listened is read again by whoever asks next.
    ++changes_;
    PGconn* raw = connection->raw();
    while (!stopping_) {
      // A quiet connection is checked now and then, so a server that went away is noticed.
      const auto ready =
          wake_.waitForSocket(static_cast<platform::NativeSocket>(PQsocket(raw)), std::chrono::milliseconds(2000));
      if (stopping_) break;
      if (ready == platform::WakeableWait::Outcome::Woken) continue;
      if (ready == platform::WakeableWait::Outcome::TimedOut) {
        if (PQstatus(raw) != CONNECTION_OK) break;
        try {
          connection->exec("SELECT 1", {}, "Sunucu yanıt vermiyor");
        } catch (const DatabaseError&) {
          break;
        }
        continue;
      }
      if (PQconsumeInput(raw) == 0) break;
      while (std::unique_ptr<PGnotify, NotifyFree> notice{PQnotifies(raw)}) ++changes_;
    }
    online_ = false;
    {
      std::lock_guard lock(problemLock_);
      if (problem_.empty()) problem_ = "Sunucuyla bağlantı koptu";
    }
  }
}

}  // namespace verimora

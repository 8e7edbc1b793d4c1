#include "storage/postgres_watcher.hpp"

#include <poll.h>
#include <unistd.h>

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
  int pipeEnds[2];
  if (::pipe(pipeEnds) == 0) {
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
  }
  thread_ = std::thread([this] { run(); });
}

PostgresWatcher::~PostgresWatcher() {
  stopping_ = true;
  if (wakeWrite_ >= 0) {
    const char stop = 's';
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &stop, 1);
  }
  if (thread_.joinable()) thread_.join();
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void PostgresWatcher::setPassword(std::string password) {
  {
    std::lock_guard lock(settingsLock_);
    settings_.password = std::move(password);
  }
  // Tried at once rather than after the wait that follows a failed attempt.
  if (wakeWrite_ >= 0 && !online_) {
    const char again = 'p';
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &again, 1);
  }
}

std::string PostgresWatcher::problem() const {
  std::lock_guard lock(problemLock_);
  return problem_;
}

void PostgresWatcher::run() {
  auto wait = std::chrono::milliseconds(250);
  // Sleeps `span` unless the watcher is stopped first.
  const auto pause = [this](std::chrono::milliseconds span) {
    pollfd wake{wakeRead_, POLLIN, 0};
    if (::poll(&wake, wakeRead_ >= 0 ? 1 : 0, static_cast<int>(span.count())) > 0 && !stopping_) {
      char woken = 0;
      [[maybe_unused]] const auto read = ::read(wakeRead_, &woken, 1);
    }
  };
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
      pause(wait);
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
      pollfd watched[2] = {{PQsocket(raw), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
      // A quiet connection is checked now and then, so a server that went away is noticed.
      const int ready = ::poll(watched, wakeRead_ >= 0 ? 2 : 1, 2000);
      if (stopping_) break;
      if (ready > 0 && (watched[1].revents & POLLIN) != 0) {
        char woken = 0;
        [[maybe_unused]] const auto read = ::read(wakeRead_, &woken, 1);
      }
      if (ready == 0) {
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

#pragma once

#include "assets/page_assets.hpp"
#include "backup/backup_commands.hpp"
#include "bridge/host_commands.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

namespace verimora {

// How long a connection may wait on its client, and how many connections are served at
// once. Every connection holds a worker while open, so idle and half-sent ones must neither
// last long nor leave the other clients without a worker.
struct PageServerLimits {
  std::chrono::seconds readTimeout{5};       // a request that stops arriving is dropped
  std::chrono::seconds keepAliveTimeout{5};  // an idle kept-alive connection is closed
  std::size_t keepAliveRequests = 100;       // requests on one connection before it is closed
  std::size_t maxWorkers = 128;              // connections beyond this wait for a free worker
};

// Loopback HTTP server for the page: answers page requests from the embedded page files
// (with the bridge injected into the start page) and host commands posted by
// that page to /__host/invoke.
class PageServer {
 public:
  // With `backups`, a backup file the page posts raw to /__host/backup-file is checked and kept
  // for the restore commands: a backup is larger than any command message.
  PageServer(const PageAssets& pages, const HostCommandTable& commands, PageServerLimits limits = {},
             BackupDesk* backups = nullptr);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port). Returns the bound port, or -1.
  int bind(int port);

  // Why the last bind() failed, in Turkish, e.g. "bu port başka bir programda kullanımda".
  const std::string& bindFailure() const { return bindFailure_; }

  // The page origin once bound, e.g. "http://127.0.0.1:8123".
  const std::string& origin() const { return origin_; }

  // From now on the start page is sent only to an address that carries `?token=` followed by
  // `token`, and commands are taken only from that page, which sends the token with each: another
  // program or user on this computer that finds the port cannot reach the data. `token` must be
  // letters and digits; throws std::invalid_argument otherwise. Called before run().
  void requireToken(std::string token);

  // Serves until stop() is called from another thread.
  bool run();
  void stop();

 private:
  void installRoutes();
  // Whether a request comes from the page this server sent, under its own host name.
  bool fromThePage(const httplib::Request& request) const;
  void installLimits(const PageServerLimits& limits);

  const PageAssets& pages_;
  const HostCommandTable& commands_;
  BackupDesk* backups_;
  std::unique_ptr<httplib::Server> server_;
  std::string origin_;
  std::string bindFailure_;
  std::string hostHeader_;
  std::string bridge_;
  std::string token_;        // empty: none asked for
  std::mutex commandMutex_;  // commands run one at a time, as on the desktop's main thread
};

// Returns `html` with `<script>bridge</script>` placed before any other script:
// right after the opening <head> tag, or at the very start without one.
std::string injectBridge(std::string_view html, std::string_view bridge);

}  // namespace verimora

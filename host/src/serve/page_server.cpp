#include "serve/page_server.hpp"

#include "bridge/bridge_script.hpp"
#include "platform/loopback_socket.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace verimora {

namespace {

// With its charset named, the server library leaves a reply uncompressed: compressing a year of
// records costs far more than sending it over the loopback.
constexpr const char* kJsonContentType = "application/json; charset=utf-8";

void replyJson(httplib::Response& response, int status, const nlohmann::json& body) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  // Replacing bad bytes keeps a reply from failing to be written at all.
  response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJsonContentType);
}

void refuseCommand(httplib::Response& response, int status, const std::string& text) {
  replyJson(response, status, {{"ok", false}, {"error", text}});
}

// Without SO_REUSEPORT, which the server library sets by default on Linux and which lets a second
// server listen on the same port and take part of the requests: a port in use is refused at bind.
void listeningSocketOptions(socket_t socket) { platform::prepareListeningSocket(socket); }

// The body a route takes, judged from its headers alone.
std::size_t routeBodyLimit(const std::string& path) {
  return path == kBackupFilePath ? kMaxBackupBytes : kMaxBridgeMessageBytes;
}

// Starts a worker whenever a connection finds none free, up to a ceiling, so connections
// left idle or half-sent never keep the next client waiting. Workers stay for reuse.
class GrowingWorkerPool final : public httplib::TaskQueue {
 public:
  explicit GrowingWorkerPool(std::size_t maxWorkers) : maxWorkers_(std::max<std::size_t>(1, maxWorkers)) {}

  void enqueue(std::function<void()> job) override {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      if (idle_ < jobs_.size() && workers_.size() < maxWorkers_) {
        try {
          workers_.emplace_back([this] { work(); });
        } catch (const std::system_error& e) {
          // Out of threads: the connection waits for a worker already running.
          std::cerr << "verimora-serve: " << e.what() << '\n';
        }
      }
    }
    wake_.notify_one();
  }

  void shutdown() override {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (jobs_.empty()) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  const std::size_t maxWorkers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

std::size_t findHeadTagEnd(std::string_view html) {
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    if (at + 5 > html.size()) break;
    std::string tag(html.substr(at + 1, 4));
    std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
    const char after = html.size() > at + 5 ? html[at + 5] : '\0';
    if (tag == "head" && (after == '>' || std::isspace(static_cast<unsigned char>(after)))) {
      const auto close = html.find('>', at);
      return close == std::string_view::npos ? std::string_view::npos : close + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string injectBridge(std::string_view html, std::string_view bridge) {
  const std::string tag = "<script>" + std::string(bridge) + "</script>";
  const auto at = findHeadTagEnd(html);
  std::string out;
  out.reserve(html.size() + tag.size());
  if (at == std::string_view::npos) {
    out.append(tag).append(html);
  } else {
    out.append(html.substr(0, at)).append(tag).append(html.substr(at));
  }
  return out;
}

PageServer::PageServer(const PageAssets& pages, const HostCommandTable& commands, PageServerLimits limits,
                       BackupDesk* backups)
    : pages_(pages),
      commands_(commands),
      backups_(backups),
      server_(std::make_unique<httplib::Server>()),
      bridge_(bridgeScript(BridgeTransport::HttpPost)) {
  installLimits(limits);
  installRoutes();
}

PageServer::~PageServer() = default;

namespace {

// Compared in a time that does not depend on where the texts first differ.
bool sameToken(std::string_view given, std::string_view token) {
  if (given.size() != token.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < token.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ token[i]);
  }
  return difference == 0;
}

}  // namespace

bool PageServer::fromThePage(const httplib::Request& request) const {
  return request.get_header_value("Origin") == origin_ && request.get_header_value("Host") == hostHeader_ &&
         (token_.empty() || sameToken(request.get_header_value(kAccessTokenHeader), token_));
}

void PageServer::requireToken(std::string token) {
  const bool plain =
      !token.empty() && std::all_of(token.begin(), token.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
  if (!plain) throw std::invalid_argument("Erişim anahtarı yalnızca harf ve rakamlardan oluşmalı");
  token_ = std::move(token);
  bridge_ = bridgeScript(BridgeTransport::HttpPost, token_);
}

int PageServer::bind(int port) {
  const int bound =
      port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound > 0) {
    hostHeader_ = "127.0.0.1:" + std::to_string(bound);
    origin_ = "http://" + hostHeader_;
    bindFailure_.clear();
  } else {
    bindFailure_ = platform::loopbackBindFailure(port);
  }
  return bound;
}

bool PageServer::run() { return server_->listen_after_bind(); }

void PageServer::stop() { server_->stop(); }

void PageServer::installLimits(const PageServerLimits& limits) {
  server_->new_task_queue = [maxWorkers = limits.maxWorkers] { return new GrowingWorkerPool(maxWorkers); };
  server_->set_read_timeout(limits.readTimeout.count());
  server_->set_keep_alive_timeout(limits.keepAliveTimeout.count());
  server_->set_keep_alive_max_count(limits.keepAliveRequests);
  server_->set_socket_options(listeningSocketOptions);
  // Room for a backup file; the command path keeps its own, smaller limit.
  server_->set_payload_max_length(kMaxBackupBytes);

  // What the headers alone settle is refused before a byte of the body is read: a request from
  // another origin, and a body larger than its route takes. The connection is closed after the
  // reply, with the unread body.
  server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (request.method != "POST" || (request.path != kBridgeInvokePath && request.path != kBackupFilePath)) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    if (!fromThePage(request)) {
      refuseCommand(response, 403, "Bu kaynaktan komut kabul edilmez");
    } else if (request.get_header_value<std::uint64_t>("Content-Length") > routeBodyLimit(request.path)) {
      refuseCommand(
          response, 413,
          request.path == kBackupFilePath ? "Yedek dosyası çok büyük (en çok 200 MB)" : kBridgeMessageTooLarge);
    } else {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    response.set_header("Connection", "close");
    return httplib::Server::HandlerResponse::Handled;
  });

  // What the server library refuses on its own (a body too large or unreadable) and what
  // throws still reach the page as a command error, never as an empty reply.
  server_->set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request& request, httplib::Response& response) {
        if ((request.path != kBridgeInvokePath && request.path != kBackupFilePath) || !response.body.empty())
          return httplib::Server::HandlerResponse::Unhandled;
        if (response.status == 413) {
          refuseCommand(
              response, response.status,
              request.path == kBackupFilePath ? "Yedek dosyası çok büyük (en çok 200 MB)" : kBridgeMessageTooLarge);
        } else if (response.status == 400) {
          refuseCommand(response, response.status, "Komut iletisi okunamadı");
        } else {
          refuseCommand(response, response.status,
                        "Komut isteği karşılanamadı (HTTP " + std::to_string(response.status) + ")");
        }
        return httplib::Server::HandlerResponse::Handled;
      }));
  server_->set_exception_handler(
      [](const httplib::Request& request, httplib::Response& response, std::exception_ptr thrown) {
        try {
          std::rethrow_exception(thrown);
        } catch (const std::exception& e) {
          std::cerr << "verimora-serve: " << request.method << ' ' << request.path << ": " << e.what() << '\n';
        } catch (...) {
          std::cerr << "verimora-serve: " << request.method << ' ' << request.path << ": bilinmeyen hata\n";
        }
        if (request.path == kBridgeInvokePath || request.path == kBackupFilePath) {
          refuseCommand(response, 500, "Komut yanıtı hazırlanamadı");
        } else {
          response.status = 500;
          response.set_content("Sunucu hatası", "text/plain; charset=utf-8");
        }
      });
}

void PageServer::installRoutes() {
  // A reply goes out as headers and body in two writes; without this the body waits for the
  // browser's delayed acknowledgement of the headers, 40 ms on every command on the loopback.
  server_->set_tcp_nodelay(true);

  server_->Get(R"(.*)", [this](const httplib::Request& request, httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    const PageAsset* asset = pages_.find(request.path);
    if (asset == nullptr) {
      response.status = 404;
      response.set_content("Bulunamadı", "text/plain; charset=utf-8");
      return;
    }
    if (asset->path() == "/index.html" && !token_.empty() &&
        !sameToken(request.has_param("token") ? request.get_param_value("token") : "", token_)) {
      // The start page would hand out the token; only the address the program opened carries it.
      response.status = 403;
      response.set_content(
          "Bu adres bu bilgisayardaki Verimora PRO oturumuna ait değil. Programı Başlat menüsünden ya da masaüstündeki "
          "simgesinden açın.",
          "text/plain; charset=utf-8");
      return;
    }
    auto bytes = asset->decode();
    if (asset->path() == "/index.html") {
      const auto html =
          injectBridge(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), bridge_);
      response.set_content(html, std::string(asset->contentType()));
    } else {
      response.set_content(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                           std::string(asset->contentType()));
    }
  });

  server_->Post(kBridgeInvokePath, [this](const httplib::Request& request, httplib::Response& response) {
    // Only the page this server sent may run commands: a page from any other
    // origin, or a request under a rebound host name, is refused (also before the body is read).
    if (!fromThePage(request)) {
      refuseCommand(response, 403, "Bu kaynaktan komut kabul edilmez");
      return;
    }
    if (request.body.size() > kMaxBridgeMessageBytes) {
      refuseCommand(response, 413, kBridgeMessageTooLarge);
      return;
    }
    const CommandReply reply = [&] {
      BridgeMessage message;
      try {
        message = readBridgeMessage(request.body);
      } catch (const std::exception& e) {
        return CommandReply::reject(e.what());
      }
      // A status read beside running work, such as a restore's progress, does not wait for it.
      if (commands_.answersBeside(message.name)) return commands_.dispatch(message.name, message.args);
      const std::lock_guard lock(commandMutex_);
      return commands_.dispatch(message.name, message.args);
    }();
    if (reply.ok()) {
      // Written around the result's text, so a large result is never copied into a second value.
      response.status = 200;
      response.set_header("Cache-Control", "no-store");
      response.set_content("{\"ok\":true,\"result\":" + reply.resultText() + "}", kJsonContentType);
    } else {
      refuseCommand(response, 200, reply.error());
    }
  });

  // The page's chosen backup file, as raw bytes: checked and kept for backup_restore, answered
  // with the preview as a command would be.
  // Read by the route itself, straight into the text the preview keeps for the restore: a backup
  // is held once in memory, never copied.
  server_->Post(kBackupFilePath, [this](const httplib::Request& request, httplib::Response& response,
                                        const httplib::ContentReader& readBody) {
    if (!fromThePage(request)) {
      refuseCommand(response, 403, "Bu kaynaktan komut kabul edilmez");
      return;
    }
    if (backups_ == nullptr) {
      refuseCommand(response, 200, "Veri deposu açık değil");
      response.set_header("Connection", "close");
      return;
    }
    std::string body;
    body.reserve(std::min<std::size_t>(request.get_header_value<std::uint64_t>("Content-Length"), kMaxBackupBytes));
    const bool whole = readBody([&body](const char* data, std::size_t length) {
      if (body.size() + length > kMaxBackupBytes) return false;
      body.append(data, length);
      return true;
    });
    if (!whole) {
      refuseCommand(response, body.size() >= kMaxBackupBytes ? 413 : 400,
                    body.size() >= kMaxBackupBytes ? "Yedek dosyası çok büyük (en çok 200 MB)"
                                                   : "Yedek dosyası alınamadı: bağlantı yarıda kesildi");
      response.set_header("Connection", "close");
      return;
    }
    const std::string name = request.has_param("name") ? request.get_param_value("name") : "yedek.json";
    try {
      nlohmann::json preview;
      {
        const std::lock_guard lock(commandMutex_);
        preview = backups_->inspect(std::move(body), name);
      }
      replyJson(response, 200, {{"ok", true}, {"result", std::move(preview)}});
    } catch (const std::exception& e) {
      refuseCommand(response, 200, e.what());
    }
  });
}

}  // namespace verimora

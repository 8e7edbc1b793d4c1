#include "serve/page_server.hpp"

#include "core/bridge_script.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace verimora {

namespace {

constexpr std::size_t kMaxCommandBytes = 64u * 1024u * 1024u;

// With its charset named, the server library leaves a reply uncompressed: compressing a year of
// records costs far more than sending it over the loopback.
constexpr const char* kJsonContentType = "application/json; charset=utf-8";

void replyJson(httplib::Response& response, int status, const nlohmann::json& body) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(body.dump(), kJsonContentType);
}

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

PageServer::PageServer(const PageStore& pages, const HostCommandTable& commands)
    : pages_(pages),
      commands_(commands),
      server_(std::make_unique<httplib::Server>()),
      bridge_(bridgeScript(BridgeTransport::HttpPost)) {
  installRoutes();
}

PageServer::~PageServer() = default;

int PageServer::bind(int port) {
  const int bound =
      port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound > 0) {
    hostHeader_ = "127.0.0.1:" + std::to_string(bound);
    origin_ = "http://" + hostHeader_;
  }
  return bound;
}

bool PageServer::run() { return server_->listen_after_bind(); }

void PageServer::stop() { server_->stop(); }

void PageServer::installRoutes() {
  server_->set_payload_max_length(kMaxCommandBytes);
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
    // origin, or a request under a rebound host name, is refused.
    if (request.get_header_value("Origin") != origin_ || request.get_header_value("Host") != hostHeader_) {
      replyJson(response, 403, {{"ok", false}, {"error", "Bu kaynaktan komut kabul edilmez"}});
      return;
    }
    const CommandReply reply = [&] {
      const std::lock_guard lock(commandMutex_);
      return commands_.dispatchMessage(request.body);
    }();
    if (reply.ok()) {
      // Written around the result's text, so a large result is never copied into a second value.
      response.status = 200;
      response.set_header("Cache-Control", "no-store");
      response.set_content("{\"ok\":true,\"result\":" + reply.resultText() + "}", kJsonContentType);
    } else {
      replyJson(response, 200, {{"ok", false}, {"error", reply.error()}});
    }
  });
}

}  // namespace verimora

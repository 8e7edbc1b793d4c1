/*
 * Runs the real page server on a loopback port and talks to it as a browser page would, and also
 * as clients that break the rules. The fixture opens a fresh database, binds a free port, serves
 * from a thread of its own and sends requests through one HTTP client; derived fixtures change
 * only the limits. The tests cover the bridge script put into the start page, the origin and token
 * checks, backup upload and restore, and refusals of malformed or oversized requests. Raw sockets
 * and child processes, on POSIX only, cover what an HTTP client cannot show: half-sent requests,
 * and a second server on a taken port.
 */
#include "serve/page_server.hpp"
#include "bridge/bridge_script.hpp"

#include "backup/backup_commands.hpp"

#include "app/build_config.hpp"
#include "bridge/host_commands.hpp"
#include "storage/database.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>
// The tests of hostile connections open raw POSIX sockets and run the server as a POSIX child.
#if !defined(_WIN32)
#include "serve_process.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The script goes right after the opening head tag, whatever its letter case or attributes, and
// <header> must not be taken for it. With no head, or no text at all, it goes to the very front.
TEST(InjectBridgeTest, BridgeComesBeforeEveryPageScript) {
  const struct {
    const char* html;
    const char* expected;
  } cases[] = {
      {"<!doctype html><html><head><script src=a></script></head>",
       "<!doctype html><html><head><script>B</script><script src=a></script></head>"},
      {"<HTML><HEAD lang=tr><title>x</title>", "<HTML><HEAD lang=tr><script>B</script><title>x</title>"},
      {"<html><header></header><head>", "<html><header></header><head><script>B</script>"},
      {"<p>no head</p>", "<script>B</script><p>no head</p>"},
      {"", "<script>B</script>"},
  };
  for (const auto& c : cases) EXPECT_EQ(injectBridge(c.html, "B"), c.expected) << c.html;
}

// Gives each test a running server with its own database. The backup desk and the commands hold
// raw pointers to that database, so the server has to be stopped before the database goes.
class PageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test name keep tests that run at the same time out of each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() / ("verimora-serve-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    database_ = Database::open(dir_ / "verimora.db").database;
    backups_.emplace(database_.get(), "1.0.0");
    commands_ = makeHostCommands(
        {.productPageUrl = "https://verimora.example", .database = database_.get(), .backups = &*backups_});
    server_.emplace(pages_, commands_, limits(), &*backups_);
    // Port 0 lets the system pick a free port. The number has to be known before the client is
    // made, and a failed bind gives -1, which ends the setup here.
    port_ = server_->bind(0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->run(); });
    client_.emplace("127.0.0.1", port_);
    client_->set_connection_timeout(5);
  }
  void TearDown() override {
    // There is no thread to stop when SetUp ended early, for instance on a failed bind; TearDown
    // runs even then.
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
    // The server goes before the database its commands point to, and the directory goes last, once
    // the database is closed.
    server_.reset();
    database_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Asked for in SetUp rather than in a constructor, so a derived fixture's override takes effect.
  virtual PageServerLimits limits() const { return {}; }

  // Sends one command to the server. The origin is not added here: each test passes the headers it
  // wants judged.
  httplib::Result invoke(const std::string& body, const httplib::Headers& headers,
                         const char* contentType = "application/json") {
    return client_->Post("/__host/invoke", headers, body, contentType);
  }

  std::filesystem::path dir_;
  PageAssets pages_ = PageAssets::embedded();
  std::unique_ptr<Database> database_;
  // Optional, like the server and the client, because each can be built only once SetUp has what
  // it needs: an open database or a bound port.
  std::optional<BackupDesk> backups_;
  HostCommandTable commands_;
  std::optional<PageServer> server_;
  int port_ = 0;
  std::thread thread_;
  std::optional<httplib::Client> client_;
};

TEST_F(PageServerTest, ServesPagesWithTheBridgeInjected) {
  const auto index = client_->Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html");
  const auto bridgeAt = index->body.find("verimoraHost");
  ASSERT_NE(bridgeAt, std::string::npos);
  // The page's own module script may use the bridge as soon as it runs, so the bridge has to stand
  // earlier in the document.
  EXPECT_LT(bridgeAt, index->body.find("type=\"module\""));

  const auto missing = client_->Get("/assets/missing-00000000.js");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(PageServerTest, CommandsAreTakenOnlyFromTheServersOwnOrigin) {
  const std::string origin = server_->origin();
  // The origin must match in full: the same port under the name localhost is refused, and so are a
  // missing header and the "null" that browsers send for pages without an origin of their own.
  const struct {
    httplib::Headers headers;
    int status;
  } cases[] = {
      {{{"Origin", origin}}, 200},
      {{}, 403},
      {{{"Origin", "http://evil.example"}}, 403},
      {{{"Origin", "http://localhost:" + std::to_string(port_)}}, 403},
      {{{"Origin", "null"}}, 403},
  };
  for (const auto& c : cases) {
    const auto reply = invoke(R"({"name":"app_info"})", c.headers);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
  }

  const auto info = invoke(R"({"name":"app_info"})", {{"Origin", origin}});
  EXPECT_EQ(nlohmann::json::parse(info->body)["result"]["version"], build_config::kVersion);
  const auto unknown = nlohmann::json::parse(invoke(R"({"name":"yok"})", {{"Origin", origin}})->body);
  EXPECT_EQ(unknown["ok"], false);
  EXPECT_EQ(unknown["error"], "Bilinmeyen komut: \"yok\"");
}

// With a token, as the Windows program starts it: the start page only at the address that carries
// it, and commands and backup files only with it, even from the right origin.
TEST_F(PageServerTest, WithATokenOnlyThePageOpenedWithItReachesTheHost) {
  const std::string token = "a1B2c3D4e5F6a7B8c9D0e1F2a3B4c5D6";
  server_->requireToken(token);
  const std::string origin = server_->origin();

  // The fourth address differs from the right token only in its last character, so a comparison
  // that stops early or checks only the length would fail here.
  const struct {
    const char* path;
    int status;
  } pages[] = {{"/", 403},
               {"/index.html", 403},
               {"/?token=", 403},
               {"/?token=a1B2c3D4e5F6a7B8c9D0e1F2a3B4c5D7", 403},
               {"/?token=a1B2c3D4e5F6a7B8c9D0e1F2a3B4c5D6", 200}};
  for (const auto& page : pages) {
    const auto reply = client_->Get(page.path);
    ASSERT_TRUE(reply) << page.path;
    EXPECT_EQ(reply->status, page.status) << page.path;
  }
  const auto opened = client_->Get("/?token=" + token);
  // The bridge the page gets sends the token back with every command.
  EXPECT_NE(opened->body.find("const accessToken = '" + token + "';"), std::string::npos);
  // The refused page carries a text the user can read, not just a bare status.
  EXPECT_NE(client_->Get("/")->body.find("Verimora PRO oturumuna ait değil"), std::string::npos);

  // The wrong tokens are one character short, or of the right length with a different first
  // character. The last case has the right token but another origin: both are needed, and neither
  // makes up for the other.
  const struct {
    httplib::Headers headers;
    int status;
  } commands[] = {
      {{{"Origin", origin}, {kAccessTokenHeader, token}}, 200},
      {{{"Origin", origin}}, 403},
      {{{"Origin", origin}, {kAccessTokenHeader, token.substr(1)}}, 403},
      {{{"Origin", origin}, {kAccessTokenHeader, "b" + token.substr(1)}}, 403},
      {{{"Origin", "http://evil.example"}, {kAccessTokenHeader, token}}, 403},
  };
  for (const auto& c : commands) {
    const auto reply = invoke(R"({"name":"app_info"})", c.headers);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
  }
  // The upload path checks the token separately from the command path, so it needs a case of its
  // own: the right origin without the token is still refused.
  const auto backup = client_->Post("/__host/backup-file?name=y.json", {{"Origin", origin}}, "{}", "application/json");
  ASSERT_TRUE(backup);
  EXPECT_EQ(backup->status, 403);

  // An unfit or empty token is an error at once, rather than a server that runs with no token
  // required.
  EXPECT_THROW(server_->requireToken("kısa anahtar"), std::invalid_argument);
  EXPECT_THROW(server_->requireToken(""), std::invalid_argument);
}

// A backup is larger than any command: its bytes come on their own path, from this page only,
// and what is checked there is what backup_restore applies.
TEST_F(PageServerTest, ABackupFilePostedByThePageIsCheckedAndRestoredUnderItsToken) {
  const std::string origin = server_->origin();
  const auto backup = nlohmann::json::parse(invoke(R"({"name":"backup_document"})", {{"Origin", origin}})->body);
  ASSERT_EQ(backup["ok"], true) << backup.dump();
  // The result of backup_document is itself a whole backup file, so its text can be posted back
  // unchanged.
  const std::string file = backup["result"].dump();

  const auto foreign = client_->Post("/__host/backup-file?name=y.json", {{"Origin", "http://evil.example"}}, file,
                                     "application/octet-stream");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);

  // Cut after 40 bytes, the text is no longer a JSON document. The page reads the reason from the
  // reply's error field.
  const auto damaged = client_->Post("/__host/backup-file?name=y.json", {{"Origin", origin}}, file.substr(0, 40),
                                     "application/octet-stream");
  ASSERT_TRUE(damaged);
  EXPECT_EQ(nlohmann::json::parse(damaged->body)["error"],
            "Dosya okunamadı: geçerli bir JSON belgesi değil; bozulmuş ya da başka türde bir dosya olabilir");

  // The name travels percent-encoded in the query: %C5%9F is ş, %20 a space and %C4%9F is ğ, and
  // the preview must show it decoded.
  const auto shown = client_->Post("/__host/backup-file?name=%C5%9Fubat%20yede%C4%9Fi.json", {{"Origin", origin}}, file,
                                   "application/octet-stream");
  ASSERT_TRUE(shown);
  const auto preview = nlohmann::json::parse(shown->body);
  ASSERT_EQ(preview["ok"], true) << preview.dump();
  EXPECT_EQ(preview["result"]["fileName"], "şubat yedeği.json");
  EXPECT_EQ(preview["result"]["fileBytes"], file.size());
  // The restore carries no file, only the token from the preview, so what is applied is what was
  // checked and shown.
  const nlohmann::json restore = {{"name", "backup_restore"},
                                  {"args", {{"token", preview["result"]["token"]}, {"mode", "merge"}}}};
  const auto restored = nlohmann::json::parse(invoke(restore.dump(), {{"Origin", origin}})->body);
  EXPECT_EQ(restored["ok"], true) << restored.dump();
  // The file came from this same database, so merging it back finds nothing to add.
  EXPECT_EQ(restored["result"]["recordsAdded"], 0);
}

// On the loopback, compressing a large reply costs far more than sending it as it is.
TEST_F(PageServerTest, CommandRepliesGoOutUncompressedWhateverTheBrowserAccepts) {
  // Without this the client would unpack a compressed reply by itself, and the test would no
  // longer see the bytes as they were sent.
  client_->set_decompress(false);
  const auto reply = invoke(R"({"name":"app_info"})", {{"Origin", server_->origin()}, {"Accept-Encoding", "br, gzip"}});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->get_header_value("Content-Encoding"), "");
  EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(nlohmann::json::parse(reply->body)["ok"], true);
}

// Whatever the server refuses, the page gets a command error it can show, and the server
// goes on serving.
TEST_F(PageServerTest, HostileCommandRequestsGetJsonRefusalsAndNeverStopTheServer) {
  const std::string tooDeep = "Komut iletisi çok fazla iç içe düzey içeriyor (en çok 64)";
  const std::string deepArrays = std::string(50000, '[') + std::string(50000, ']');
  // Bad content inside a readable request is answered with status 200 and ok false, as any failed
  // command is; only the multipart form, which cannot be read as a command, gets 400.
  const struct {
    const char* what;
    std::string body;
    const char* contentType;
    int status;
    std::string error;
  } cases[] = {
      {"a value nested deep enough to overflow the stack when stored",
       R"({"name":"store_put","args":{"key":"d","value":)" + deepArrays + "}}", "application/json", 200, tooDeep},
      {"args nested deeper still",
       R"({"name":"store_put","args":)" + std::string(130000, '[') + std::string(130000, ']') + "}", "application/json",
       200, tooDeep},
      {"a bad byte in the command name", "{\"name\":\"\xFF\"}", "application/json", 200, kBridgeMessageNotUtf8},
      {"a bad byte in a stored value", "{\"name\":\"store_put\",\"args\":{\"key\":\"d\",\"value\":\"\xC3\x28\"}}",
       "application/json", 200, kBridgeMessageNotUtf8},
      {"a multipart form", "--x\r\nContent-Disposition: form-data\r\n\r\nveri", "multipart/form-data; boundary=x", 400,
       "Komut iletisi okunamadı"},
  };
  const httplib::Headers headers{{"Origin", server_->origin()}};
  for (const auto& c : cases) {
    const auto reply = invoke(c.body, headers, c.contentType);
    ASSERT_TRUE(reply) << c.what << ": no reply (" << httplib::to_string(reply.error()) << ")";
    EXPECT_EQ(reply->status, c.status) << c.what;
    EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json; charset=utf-8") << c.what;
    // Parsing without exceptions turns a reply that is not JSON into a discarded value, so the
    // next check fails with the reply's text in its message.
    const auto body = nlohmann::json::parse(reply->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << c.what << ": " << reply->body;
    EXPECT_EQ(body, (nlohmann::json{{"ok", false}, {"error", c.error}})) << c.what;
  }

  // Two of the refused messages tried to store under the key "d". A null result shows that neither
  // left anything behind, and that the server still answers.
  const auto stored = invoke(R"({"name":"store_get","args":{"key":"d"}})", headers);
  ASSERT_TRUE(stored) << "the server stopped answering";
  EXPECT_EQ(nlohmann::json::parse(stored->body), (nlohmann::json{{"ok", true}, {"result", nullptr}}));
}

#if !defined(_WIN32)
// A client socket opened straight to the server, closed with the test.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The connection counts as made only if both calls succeed; tests ask connected() before they
    // use the socket.
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // A server that never answers fails the test instead of hanging it.
    const timeval limit{.tv_sec = 60, .tv_usec = 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice, and the second close could hit a socket opened
  // since.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }

  bool send(std::string_view text) {
    // MSG_NOSIGNAL turns a connection closed by the server into a failed send instead of a signal
    // that ends the test program. A partly sent text counts as failure too.
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
  }

  // Reads one whole reply with a Content-Length, into `reply` when given; false if the connection ends first.
  bool readReply(std::string* reply = nullptr) {
    std::string received;
    char buffer[4096];
    for (;;) {
      const auto head = received.find("\r\n\r\n");
      if (head != std::string::npos) {
        const auto field = received.find("Content-Length: ");
        // A match beyond the blank line belongs to the body, not to the headers, so such a reply
        // has no usable length.
        if (field == std::string::npos || field > head) return false;
        // The field name with its colon and space is 16 characters long, and the number ends at
        // the line break.
        const auto length = std::stoul(received.substr(field + 16));
        // The blank line itself takes 4 bytes: with headers ending at 100 and a length of 20, the
        // reply is whole at 124 bytes.
        if (received.size() >= head + 4 + length) {
          if (reply != nullptr) *reply = std::move(received);
          return true;
        }
      }
      const auto got = ::recv(fd_, buffer, sizeof buffer, 0);
      // Zero means the server closed the connection; a negative value is an error or the 60-second
      // limit running out.
      if (got <= 0) return false;
      received.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // Open with nothing to read: a read would wait, where a closed connection would end at once.
  bool openAndQuiet() const {
    char byte;
    // Peeking leaves a waiting byte in place. A closed connection gives 0 and waiting data gives
    // 1, so only an open, silent connection passes.
    return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }

 private:
  int fd_;
  bool connected_ = false;
};

// What the headers settle is answered before a byte of the body arrives: the requests below
// declare bodies they never send, so a server that waited for them would answer nothing.
TEST_F(PageServerTest, RefusalsThatNeedNoBodyComeBeforeTheBodyIsRead) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
  const std::string ownOrigin = "Origin: " + server_->origin() + "\r\n";
  // The size cases declare one byte more than the limit allows, so they also pin down where each
  // limit lies.
  const struct {
    const char* what;
    std::string head;
    const char* status;
    std::string error;
  } cases[] = {
      {"a command from another origin",
       "POST /__host/invoke HTTP/1.1\r\n" + host + "Origin: http://example.com\r\nContent-Length: 150000000\r\n", "403",
       "Bu kaynaktan komut kabul edilmez"},
      {"a backup from another origin",
       "POST /__host/backup-file HTTP/1.1\r\n" + host + "Origin: http://example.com\r\nContent-Length: 150000000\r\n",
       "403", "Bu kaynaktan komut kabul edilmez"},
      {"a command past its size",
       "POST /__host/invoke HTTP/1.1\r\n" + host + ownOrigin +
           "Content-Length: " + std::to_string(kMaxBridgeMessageBytes + 1) + "\r\n",
       "413", kBridgeMessageTooLarge},
      {"a backup past its size",
       "POST /__host/backup-file HTTP/1.1\r\n" + host + ownOrigin +
           "Content-Length: " + std::to_string(kMaxBackupBytes + 1) + "\r\n",
       "413", "Yedek dosyası çok büyük (en çok 200 MB)"},
  };
  for (const auto& c : cases) {
    RawConnection connection(port_);
    ASSERT_TRUE(connection.connected());
    // One byte of the declared body follows the headers, and then nothing more comes.
    ASSERT_TRUE(connection.send(c.head + "Content-Type: application/json\r\n\r\n{"));
    std::string reply;
    ASSERT_TRUE(connection.readReply(&reply)) << c.what << ": no reply before the body";
    // The status follows "HTTP/1.1 ", which is 9 characters long.
    EXPECT_EQ(reply.substr(9, 3), c.status) << c.what;
    EXPECT_EQ(nlohmann::json::parse(reply.substr(reply.find("\r\n\r\n") + 4)),
              (nlohmann::json{{"ok", false}, {"error", c.error}}))
        << c.what;
  }
  // The server goes on answering the page.
  const auto reply = invoke(R"({"name":"app_info"})", {{"Origin", server_->origin()}});
  ASSERT_TRUE(reply);
  EXPECT_EQ(nlohmann::json::parse(reply->body)["ok"], true);
}

#endif

// A second server on a port in use is refused, rather than sharing the port and its requests.
TEST_F(PageServerTest, APortInUseIsRefused) {
  const HostCommandTable commands;
  // This server never runs: the refusal has to come from bind itself, with the reason kept for
  // bindFailure.
  PageServer second(pages_, commands);
  EXPECT_EQ(second.bind(port_), -1);
  EXPECT_EQ(second.bindFailure(), "bu port başka bir programda kullanımda");
  const auto reply = invoke(R"({"name":"app_info"})", {{"Origin", server_->origin()}});
  ASSERT_TRUE(reply);
  EXPECT_EQ(nlohmann::json::parse(reply->body)["ok"], true);
}

#if !defined(_WIN32)
// As `./scripts/serve` run twice meets it: the second server, on data of its own, ends at once and
// says why, and the first goes on answering every request.
TEST(PageServerProcessTest, ASecondServerOnAPortInUseEndsAndSaysWhy) {
  const fs::path dir = fs::temp_directory_path() / ("verimora-port-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  test::ServeProcess first(dir / "ilk");
  const std::string address = first.firstLine();
  ASSERT_TRUE(address.starts_with("http://127.0.0.1:")) << address;
  const std::string port = address.substr(17, address.size() - 18);

  test::ServeProcess second(dir / "ikinci", std::stoi(port));
  // Thirty seconds is the longest wait for the second process to end by itself; no value means it
  // was still running.
  const auto refused = second.ended(30s);
  ASSERT_TRUE(refused.has_value()) << "a second server on the same port ran on";
  EXPECT_EQ(refused->first, 1);
  EXPECT_EQ(refused->second,
            "verimora-serve: 127.0.0.1:" + port +
                " dinlenemiyor: bu port başka bir programda kullanımda; başka bir port seçin (--port)\n");
  httplib::Client client(address.substr(0, address.size() - 1));
  // Asked many times, because a port shared by two servers might lose only some of the requests.
  for (int i = 0; i < 20; ++i) {
    const auto page = client.Get("/");
    ASSERT_TRUE(page) << "request " << i << " got no answer";
    EXPECT_EQ(page->status, 200);
  }
  fs::remove_all(dir);
}

// Timeouts far beyond the test, so only a lack of workers could keep the last request waiting.
class PageServerUnderIdleConnectionsTest : public PageServerTest {
 protected:
  PageServerLimits limits() const override {
    return {.readTimeout = std::chrono::seconds(600), .keepAliveTimeout = std::chrono::seconds(600)};
  }
};

// Holds 16 connections that sit idle after a full reply and 32 that stopped in the middle of their
// headers, all at once. A server that ties up a worker for each open connection would run out of
// workers and leave the plain requests waiting.
TEST_F(PageServerUnderIdleConnectionsTest, IdleAndHalfSentConnectionsLeaveOtherClientsServed) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 16; ++i) {
    auto& connection = idle.emplace_back(std::make_unique<RawConnection>(port_));
    ASSERT_TRUE(connection->connected());
    ASSERT_TRUE(connection->send("GET /assets/missing-00000000.js HTTP/1.1\r\n" + host + "\r\n"));
    // Reading the whole reply makes sure that the request is finished and the connection is idle,
    // not still being served.
    ASSERT_TRUE(connection->readReply()) << "kept-alive connection " << i << " got no reply within a minute";
  }
  // A plain request after each half-sent one: it is answered every time, and since connections are
  // taken in order, the server has taken every half-sent one before it.
  client_->set_read_timeout(60);
  const httplib::Headers fromPage{{"Origin", server_->origin()}};
  std::vector<std::unique_ptr<RawConnection>> halfSent;
  for (int i = 0; i < 32; ++i) {
    auto& connection = halfSent.emplace_back(std::make_unique<RawConnection>(port_));
    ASSERT_TRUE(connection->connected());
    // The text stops inside a header, with no blank line, so the server has to keep waiting for
    // the rest.
    ASSERT_TRUE(connection->send("POST /__host/invoke HTTP/1.1\r\n" + host + "Content-Type: app"));
    const auto reply = invoke(R"({"name":"app_info"})", fromPage);
    ASSERT_TRUE(reply) << "with " << idle.size() << " idle and " << halfSent.size()
                       << " half-sent connections, a plain request got no reply within a minute ("
                       << httplib::to_string(reply.error()) << ")";
    EXPECT_EQ(nlohmann::json::parse(reply->body)["ok"], true);
  }

  // Still held open by the server: the request above was not answered by dropping them.
  for (std::size_t i = 0; i < idle.size(); ++i) EXPECT_TRUE(idle[i]->openAndQuiet()) << "kept-alive " << i;
  // These never got a reply, so a waiting byte here would mean the server had answered a request
  // that was not complete.
  for (std::size_t i = 0; i < halfSent.size(); ++i) EXPECT_TRUE(halfSent[i]->openAndQuiet()) << "half-sent " << i;
}

#endif

}  // namespace
}  // namespace verimora

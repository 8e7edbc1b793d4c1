#include "serve/page_server.hpp"

#include "core/build_config.hpp"
#include "core/host_commands.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace verimora {
namespace {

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

class PageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = server_.bind(0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.run(); });
    client_.emplace("127.0.0.1", port_);
    client_->set_connection_timeout(5);
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
  }

  httplib::Result invoke(const std::string& body, const httplib::Headers& headers) {
    return client_->Post("/__host/invoke", headers, body, "application/json");
  }

  PageStore pages_ = PageStore::embedded();
  HostCommandTable commands_ = makeHostCommands({.productPageUrl = "https://verimora.example"});
  PageServer server_{pages_, commands_};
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
  EXPECT_LT(bridgeAt, index->body.find("type=\"module\""));

  const auto missing = client_->Get("/assets/missing-00000000.js");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(PageServerTest, CommandsAreTakenOnlyFromTheServersOwnOrigin) {
  const std::string origin = server_.origin();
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

// On the loopback, compressing a large reply costs far more than sending it as it is.
TEST_F(PageServerTest, CommandRepliesGoOutUncompressedWhateverTheBrowserAccepts) {
  client_->set_decompress(false);
  const auto reply = invoke(R"({"name":"app_info"})", {{"Origin", server_.origin()}, {"Accept-Encoding", "br, gzip"}});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->get_header_value("Content-Encoding"), "");
  EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(nlohmann::json::parse(reply->body)["ok"], true);
}

}  // namespace
}  // namespace verimora

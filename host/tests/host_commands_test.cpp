/*
 * Checks the table that maps command names to handlers, and the standard set of commands
 * makeHostCommands puts into it. A page message goes through dispatchMessage, which refuses bad
 * text before a handler runs, while dispatch takes arguments that are already parsed. Failures on
 * either path come back as a rejected reply with a text, whereas registering a name twice throws.
 * Other tests hold the registered names against the page's own list and start a real opener
 * program, a small script that records its arguments.
 */
#include "bridge/host_commands.hpp"
#include "app/build_config.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace verimora {
namespace {

namespace fs = std::filesystem;

// Whatever a handler throws must end as a rejected reply, never as an exception leaving dispatch.
TEST(HostCommandTableTest, UnknownNamesAndFailingHandlersReject) {
  HostCommandTable table;
  table.add("ok", [](const nlohmann::json& args) { return CommandReply::resolve(args); });
  table.add("throws", [](const nlohmann::json&) -> CommandReply { throw std::runtime_error("disk dolu"); });
  // An int is not a std::exception and carries no text, so only a catch-all can hold it; the test
  // asks just for some non-empty error.
  table.add("throws_other", [](const nlohmann::json&) -> CommandReply { throw 42; });

  const auto unknown = table.dispatch("open_product_pag", {});
  EXPECT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "Bilinmeyen komut: \"open_product_pag\"");

  const auto thrown = table.dispatch("throws", {});
  EXPECT_FALSE(thrown.ok());
  EXPECT_NE(thrown.error().find("disk dolu"), std::string::npos) << thrown.error();

  const auto thrownOther = table.dispatch("throws_other", {});
  EXPECT_FALSE(thrownOther.ok());
  EXPECT_FALSE(thrownOther.error().empty());

  EXPECT_FALSE(table.dispatch("OK", {}).ok()) << "names match exactly";
  // The nested braces make a JSON object, {"a": 1}, since each inner pair starts with a string.
  const auto echoed = table.dispatch("ok", {{"a", 1}});
  ASSERT_TRUE(echoed.ok());
  EXPECT_EQ(echoed.result(), (nlohmann::json{{"a", 1}}));
}

TEST(HostCommandTableTest, ANameIsRegisteredOnceWhicheverWayItIsAdded) {
  HostCommandTable table;
  const auto echo = [](const nlohmann::json& args) { return CommandReply::resolve(args); };
  table.add("store_get", echo);
  table.addDeferred("backup_create", [](const nlohmann::json&, const CommandSettle&) {});
  // Asks for Background on purpose: if the refused call still changed the entry, the
  // runsInBackground check below would turn true.
  EXPECT_THROW(table.add("store_get", echo, CommandWork::Background), std::logic_error);
  EXPECT_THROW(table.add("backup_create", echo), std::logic_error);
  EXPECT_THROW(table.addDeferred("store_get", [](const nlohmann::json&, const CommandSettle&) {}), std::logic_error);
  // The first registration stands.
  EXPECT_FALSE(table.runsInBackground("store_get"));
  EXPECT_TRUE(table.isDeferred("backup_create"));
  // contains answers only for handlers added with add; a deferred name has to be looked up with
  // isDeferred.
  EXPECT_FALSE(table.contains("backup_create"));
}

// The page's command list: each name with "every" (both programs) or "desktop" (the desktop only).
std::map<std::string, std::string> pageCommandList() {
  // The path is a macro supplied by the build. A file that cannot be read leaves the source empty,
  // which ends in an empty map below.
  std::ifstream file(VERIMORA_PAGE_COMMANDS);
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  const auto start = source.find("export const commandHosts = {");
  const auto end = source.find("} as const", start);
  // Both markers must be found before substr uses them. The empty map is the failure signal, and
  // the caller asserts on it.
  if (start == std::string::npos || end == std::string::npos) return {};
  std::map<std::string, std::string> list;
  // Matches an entry only on a line of its own, in lower case, with single quotes and a trailing
  // comma: a line holding store_get: 'every', gives store_get and every. An entry written another
  // way is skipped without an error here and shows up as a difference in the comparison.
  const std::regex entry(R"(\n\s*([a-z_]+): '(every|desktop)',)");
  // Kept in a named string because the regex iterators point into it for the whole loop.
  const std::string body = source.substr(start, end - start);
  for (std::sregex_iterator it(body.begin(), body.end(), entry), done; it != done; ++it) {
    list.emplace((*it)[1], (*it)[2]);
  }
  return list;
}

TEST(HostCommandTableTest, ThePageCallsExactlyTheCommandsTheHostsRegister) {
  const auto page = pageCommandList();
  ASSERT_FALSE(page.empty()) << "no command list read from " << VERIMORA_PAGE_COMMANDS;
  std::vector<std::string> every;
  std::vector<std::string> desktop;
  // The map yields names in sorted order, so both vectors are sorted. Vector equality minds order,
  // so names() and kDesktopOnlyCommands must be sorted as well.
  for (const auto& [name, where] : page) (where == "every" ? every : desktop).push_back(name);
  // Both programs register makeHostCommands' table; the desktop adds its dialog commands to it.
  EXPECT_EQ(makeHostCommands({}).names(), every);
  EXPECT_EQ(desktop, std::vector<std::string>(kDesktopOnlyCommands.begin(), kDesktopOnlyCommands.end()));
}

TEST(HostCommandTableTest, BridgeMessagesAreParsedBeforeDispatch) {
  HostCommandTable table;
  table.add("echo", [](const nlohmann::json& args) { return CommandReply::resolve(args); });
  // Missing and null args both reach the handler as an empty object, so handlers need not tell
  // them apart. For refused messages the result is only a filler and is not compared.
  const struct {
    const char* message;
    bool ok;
    nlohmann::json result;
  } cases[] = {
      {R"({"name":"echo","args":{"x":[1,2]}})", true, {{"x", {1, 2}}}},
      {R"({"name":"echo"})", true, nlohmann::json::object()},
      {R"({"name":"echo","args":null})", true, nlohmann::json::object()},
      {R"({"name":"nope","args":{}})", false, nullptr},
      {R"({"args":{}})", false, nullptr},
      {R"({"name":7})", false, nullptr},
      {R"(["echo"])", false, nullptr},
      {R"({"name":"echo",)", false, nullptr},
      {"", false, nullptr},
  };
  for (const auto& c : cases) {
    const auto reply = table.dispatchMessage(c.message);
    EXPECT_EQ(reply.ok(), c.ok) << c.message;
    if (c.ok) {
      EXPECT_EQ(reply.result(), c.result) << c.message;
    } else {
      EXPECT_FALSE(reply.error().empty()) << c.message;
    }
  }
}

// Arrays `levels` deep.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Objects `levels` deep: {"a":{"a":...1...}}.
std::string nestedObjects(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += R"({"a":)";
  return text + "1" + std::string(levels, '}');
}

// Each refusal is compared with its exact text, so a message turned down by the wrong check fails
// too. The order of the checks shows in the cases: store_put is not registered here yet must fail
// for its depth, and a bad byte outside any text must be reported as an encoding error, not as
// broken JSON.
TEST(BridgeMessageLimitsTest, HostileMessagesAreRefusedBeforeAnyValueIsBuilt) {
  HostCommandTable table;
  table.add("echo", [](const nlohmann::json& args) { return CommandReply::resolve(args); });
  const std::string tooDeep = "Komut iletisi çok fazla iç içe düzey içeriyor (en çok 64)";
  // The message object and args are two levels, so a value may nest 62 deep.
  const auto withValue = [](const std::string& value) { return R"({"name":"echo","args":{"value":)" + value + "}}"; };
  const std::string atSizeLimit = [] {
    // Trailing spaces are valid JSON whitespace, so the padded message still parses at exactly the
    // limit, and one more space can be refused for size alone.
    std::string message = R"({"name":"echo"})";
    message.resize(kMaxBridgeMessageBytes, ' ');
    return message;
  }();
  // With the two outer levels, nested(62) makes 64 and is taken, while nested(63) makes 65 and is
  // refused. In the text case an escaped quote is followed by a bracket, so a depth count that
  // takes the escaped quote for the end of the text goes wrong. The broken JSON is 15 bytes long,
  // and the error names byte 16, where the input stops.
  const struct {
    const char* what;
    std::string message;
    std::string error;  // empty: taken
  } cases[] = {
      {"value nested deep enough to overflow the stack when written",
       R"({"name":"store_put","args":{"key":"d","value":)" + nested(50000) + "}}", tooDeep},
      {"args nested deeper still", R"({"name":"echo","args":)" + nested(130000) + "}", tooDeep},
      {"objects count as levels too", withValue(nestedObjects(63)), tooDeep},
      {"one level past the limit", withValue(nested(63)), tooDeep},
      {"exactly at the limit", withValue(nested(62)), ""},
      {"brackets inside text are not levels", withValue("\"" + nested(5000) + "\\\"[\""), ""},
      {"a saved record's depth", withValue(R"({"a":{"b":[{"c":{"d":[1]}}]}})"), ""},
      {"at the size limit", atSizeLimit, ""},
      {"one byte past the size limit", atSizeLimit + " ", kBridgeMessageTooLarge},
      {"Turkish and four-byte characters", withValue("\"ğüşıöçİ 🐔\""), ""},
      {"a stray continuation byte", withValue("\"\x80\""), kBridgeMessageNotUtf8},
      {"an overlong slash", withValue("\"\xC0\xAF\""), kBridgeMessageNotUtf8},
      {"an encoded surrogate", withValue("\"\xED\xA0\x80\""), kBridgeMessageNotUtf8},
      {"past U+10FFFF", withValue("\"\xF4\x90\x80\x80\""), kBridgeMessageNotUtf8},
      {"a character cut off at the end", R"({"name":"echo"})" + std::string("\xE2\x82"), kBridgeMessageNotUtf8},
      {"a bad byte outside any text", withValue("\xFF"), kBridgeMessageNotUtf8},
      {"broken JSON", R"({"name":"echo",)", "Komut iletisi okunamadı: geçersiz JSON (16. bayt)"},
  };
  for (const auto& c : cases) {
    const auto reply = table.dispatchMessage(c.message);
    if (c.error.empty()) {
      EXPECT_TRUE(reply.ok()) << c.what << ": " << reply.error();
      // Being accepted is not enough: the result must also turn back into text without throwing,
      // as a reply to the page has to.
      EXPECT_NO_THROW((void)reply.resultText()) << c.what;
    } else {
      EXPECT_FALSE(reply.ok()) << c.what;
      EXPECT_EQ(reply.error(), c.error) << c.what;
    }
  }
}

TEST(HostCommandTableTest, CommandsAddedAsBackgroundWorkAreReportedAsSuch) {
  HostCommandTable table;
  const auto echo = [](const nlohmann::json& args) { return CommandReply::resolve(args); };
  table.add("plain", echo);
  table.add("slow", echo, CommandWork::Background);
  EXPECT_FALSE(table.runsInBackground("plain"));
  EXPECT_TRUE(table.runsInBackground("slow"));
  // Case matters here as in dispatch, and a name that is not registered answers false instead of
  // throwing.
  EXPECT_FALSE(table.runsInBackground("SLOW"));
  EXPECT_FALSE(table.runsInBackground("unknown"));
  // The mark only informs the caller; dispatch itself still runs the handler and returns its
  // result directly.
  EXPECT_EQ(table.dispatch("slow", {{"a", 1}}).result(), (nlohmann::json{{"a", 1}}));

  // Everything on the shared database runs in the background; what touches the window does not.
  const auto standard = makeHostCommands({.productPageUrl = "https://verimora.example/p"});
  const struct {
    const char* name;
    bool background;
  } cases[] = {
      {"app_info", false},     {"page_ready", false},  {"open_product_page", false}, {"store_get", true},
      {"store_put", true},     {"store_delete", true}, {"store_status", true},       {"records_save", true},
      {"record_get", true},    {"records_list", true}, {"records_years", true},      {"record_correct_purchase", true},
      {"record_delete", true}, {"store_check", true},  {"records_plants", true},     {"records_year_plants", true},
  };
  for (const auto& c : cases) {
    // Checked first because runsInBackground is false for an unknown name too, so a missing
    // foreground command would otherwise pass.
    EXPECT_TRUE(standard.contains(c.name)) << c.name;
    EXPECT_EQ(standard.runsInBackground(c.name), c.background) << c.name;
  }
  EXPECT_FALSE(standard.contains("record_update")) << "a saved shift is never edited";
}

TEST(HostCommandsTest, AppInfoAndPageReady) {
  int readyCalls = 0;
  // The callback holds a reference to readyCalls, so the counter is declared before the table and
  // outlives it.
  const auto table = makeHostCommands(
      {.productPageUrl = "https://verimora.example/p", .onPageReady = [&readyCalls] { ++readyCalls; }});
  const auto info = table.dispatch("app_info", {});
  ASSERT_TRUE(info.ok());
  // The whole object is compared, so a field added to app_info fails here until it is listed.
  EXPECT_EQ(info.result(), (nlohmann::json{{"name", "Verimora PRO Demo"},
                                           {"version", build_config::kVersion},
                                           {"identifier", "com.verimora.pro.demo"},
                                           {"fileDialogs", false}}));
  const auto ready = table.dispatch("page_ready", {});
  ASSERT_TRUE(ready.ok());
  EXPECT_TRUE(ready.result().is_null());
  EXPECT_EQ(readyCalls, 1);
}

class OpenProductPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the path, so TearDown must clear it, or an old args file would be taken for a new
    // recording.
    dir_ = fs::temp_directory_path() / ("verimora-opener-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // An opener that records how many arguments it got and what they were.
  fs::path recordingOpener() {
    const auto script = dir_ / "opener";
    // The script prints the argument count, then each argument on its own line. It writes to
    // args.tmp and renames that to args only when done, so the waiting test cannot read a
    // half-written file.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (dir_ / "args.tmp").string()
                          << "\"\nmv \"" << (dir_ / "args.tmp").string() << "\" \"" << (dir_ / "args").string()
                          << "\"\n";
    // Without the execute permission the system would refuse to start the script.
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }

  std::string waitForRecordedArguments() {
    const auto file = dir_ / "args";
    // The opener is a process of its own, so its output may arrive after the reply. The wait is at
    // most 1000 times 10 ms, about ten seconds; after that the result is an empty string and the
    // caller's comparison fails.
    for (int attempt = 0; attempt < 1000 && !fs::exists(file); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
  }

  fs::path dir_;
};

TEST_F(OpenProductPageTest, StartsTheOpenerWithTheAddressAsItsOnlyArgument) {
#if defined(_WIN32)
  GTEST_SKIP() << "the recording opener is a shell script";
#endif
  // Shell metacharacters prove that no shell sits between us and the opener.
  const std::string url = "https://verimora.example/pro page;touch pwned$(id)";
  const auto table = makeHostCommands({.productPageUrl = url, .openerProgram = recordingOpener().string()});
  const auto reply = table.dispatch("open_product_page", {});
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_TRUE(reply.result().is_null());
  // The count 1 and the unchanged address show it arrived as one argument: a shell would have
  // split it at the space and the semicolon and expanded $(id).
  EXPECT_EQ(waitForRecordedArguments(), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(OpenProductPageTest, MissingOpenerRejectsWithTheSystemText) {
  // Covers a full path that does not exist, a bare name to be searched for in PATH, and a path
  // that exists but is a folder. The reason must already be in the reply, so a failed start has to
  // be known before dispatch returns.
  const struct {
    std::string opener;
    std::string text;
  } cases[] = {
      {(dir_ / "missing-opener").string(), std::strerror(ENOENT)},
      {"verimora-no-such-opener-in-path", std::strerror(ENOENT)},
      {dir_.string(), std::strerror(EACCES)},  // a folder cannot be run
  };
  for (const auto& c : cases) {
    const auto table = makeHostCommands({.productPageUrl = "https://verimora.example", .openerProgram = c.opener});
    const auto reply = table.dispatch("open_product_page", {});
    EXPECT_FALSE(reply.ok()) << c.opener;
#if defined(_WIN32)
    // Windows words its own reasons (FormatMessage), not errno's.
    EXPECT_FALSE(reply.error().empty()) << c.opener;
#else
    // Compared with strerror's own text, so the test does not depend on how the system words it.
    EXPECT_EQ(reply.error(), c.text) << c.opener;
#endif
  }
}

TEST(HostCommandsTest, TheVersionedReadIsStoreWorkLikeTheOtherStoreCommands) {
  // No database is given, yet the store commands are still registered; its absence shows only when
  // one is dispatched.
  const auto table = makeHostCommands({.productPageUrl = "https://verimora.example/p"});
  ASSERT_TRUE(table.contains("store_read"));
  EXPECT_TRUE(table.runsInBackground("store_read"));
  // Without a database every store command, the versioned ones too, rejects with the same text.
  for (const char* name : {"store_read", "store_put", "store_delete"}) {
    // One set of arguments serves all three commands, as the reply is the same for each.
    const auto reply = table.dispatch(name, {{"key", "standards.working"}, {"value", 1}, {"expectedVersion", 0}});
    EXPECT_FALSE(reply.ok()) << name;
    EXPECT_EQ(reply.error(), "Veri deposu açık değil") << name;
  }
}

}  // namespace
}  // namespace verimora

/*
 * Drives the scenario commands through the host command table, as a caller sends them: a command
 * name and JSON arguments in, a result or a Turkish error text out. A separate test checks the
 * rule for scenario names directly. The fixture owns a database in a temporary folder and builds
 * tables that point into it, so saved scenarios can be read again through a newly opened database.
 * The last test builds a table with no database at all.
 */
#include "scenarios/scenario_commands.hpp"

#include "bridge/host_commands.hpp"
#include "storage/database.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFirstId = "3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7b";
constexpr const char* kSecondId = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";

TEST(ScenarioNameTest, NamesAreTrimmedAndAtMostSixtyCharacters) {
  // Each ğ takes two bytes in UTF-8, so this text is 120 bytes long and still valid: the limit
  // counts characters. One more letter makes 61 and is refused.
  const std::string sixtyTurkish = [] {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "ğ";
    return text;
  }();
  // Whitespace is refused only at the ends, where tab and newline count too; a double space inside
  // is left alone. The last two rows are broken UTF-8: a lead byte with nothing after it, and a
  // byte that UTF-8 never uses.
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"Yaz fiyatları", true},
      {"a", true},
      {sixtyTurkish, true},
      {sixtyTurkish + "a", false},
      {"", false},
      {" Yaz", false},
      {"Yaz ", false},
      {"Yaz\n", false},
      {"\tYaz", false},
      {"Yaz  fiyatları", true},
      {"\xC4", false},
      {std::string("Ya\xFFz"), false},
  };
  for (const auto& row : cases) EXPECT_EQ(isScenarioName(row.name), row.valid) << '"' << row.name << '"';
}

class ScenarioCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("verimora-scenarios-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  // Closed first: Windows removes no file that is still open.
  void TearDown() override {
    database_.reset();
    fs::remove_all(dir_);
  }

  // The table keeps a plain pointer to the fixture's database, so a table from an earlier call
  // must not be used after the next one. On a second call the new database is opened before the
  // assignment releases the old one.
  HostCommandTable open() {
    database_ = Database::open(dir_ / "verimora.db").database;
    return makeHostCommands({.productPageUrl = "https://verimora.example/p", .database = database_.get()});
  }

  std::unique_ptr<Database> database_;
  fs::path dir_;
};

TEST_F(ScenarioCommandsTest, SaveOverwriteUnderTheSameIdListAndDeleteSurviveReopening) {
  const json summer = {{"whole", {{"price", "105.50"}}}, {"backless", {{"price", "180"}}}};
  {
    // This block ends the first table's life before open() replaces the database it points to.
    auto table = open();
    const auto saved =
        table.dispatch("scenario_save", {{"id", kFirstId}, {"name", "Yaz fiyatları"}, {"payload", summer}});
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.result()["name"], "Yaz fiyatları");
    EXPECT_EQ(saved.result()["payload"], summer);
    ASSERT_TRUE(
        table.dispatch("scenario_save", {{"id", kSecondId}, {"name", "Bayram"}, {"payload", json::object()}}).ok());

    // Another scenario's name is refused: overwriting is done under that scenario's id.
    const auto taken =
        table.dispatch("scenario_save", {{"id", kSecondId}, {"name", "Yaz fiyatları"}, {"payload", json::object()}});
    EXPECT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), "Senaryo saklanamadı: bu adla başka bir senaryo var");
    // Has no "backless" part, unlike the payload saved first. The list read after reopening shows
    // "whole" alone, so an overwrite replaces the payload and does not merge into it.
    const json autumn = {{"whole", {{"price", "99"}}}};
    ASSERT_TRUE(
        table.dispatch("scenario_save", {{"id", kFirstId}, {"name", "Yaz fiyatları"}, {"payload", autumn}}).ok());
  }
  auto table = open();
  const auto listed = table.dispatch("scenarios_list", json::object());
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(listed.result().size(), 2u) << listed.result().dump();
  // "Bayram" comes first although it was first saved second and has the greater id. Its unchanged
  // name also shows that the refused save left it as it was.
  EXPECT_EQ(listed.result()[0]["name"], "Bayram");
  EXPECT_EQ(listed.result()[1]["id"], kFirstId);
  EXPECT_EQ(listed.result()[1]["payload"], json({{"whole", {{"price", "99"}}}}));

  EXPECT_EQ(table.dispatch("scenario_delete", {{"id", kSecondId}}).result(), true);
  // Deleting an id that is no longer there is no error: the reply succeeds with false.
  EXPECT_EQ(table.dispatch("scenario_delete", {{"id", kSecondId}}).result(), false);
  EXPECT_EQ(table.dispatch("scenarios_list", json::object()).result().size(), 1u);
}

TEST_F(ScenarioCommandsTest, MalformedArgumentsAreRefusedAndChangeNothing) {
  auto table = open();
  // Each row breaks one rule and expects that rule's message. A missing id has a text of its own,
  // while an id or name of the wrong JSON type gets the same text as a malformed one.
  const struct {
    const char* command;
    json args;
    const char* error;
  } cases[] = {
      {"scenario_save", {{"name", "A"}, {"payload", json::object()}}, "Senaryo kimliği (\"id\") eksik"},
      {"scenario_save",
       {{"id", "x"}, {"name", "A"}, {"payload", json::object()}},
       "Senaryo kimliği (\"id\") bir UUID olmalı"},
      {"scenario_save",
       {{"id", kFirstId}, {"name", " A"}, {"payload", json::object()}},
       "Senaryo adı (\"name\") baştaki ve sondaki boşluklar olmadan 1 ile 60 karakter arasında olmalı"},
      {"scenario_save",
       {{"id", kFirstId}, {"name", 5}, {"payload", json::object()}},
       "Senaryo adı (\"name\") baştaki ve sondaki boşluklar olmadan 1 ile 60 karakter arasında olmalı"},
      {"scenario_save",
       {{"id", kFirstId}, {"name", "A"}, {"payload", json::array()}},
       "Senaryo içeriği (\"payload\") bir nesne olmalı"},
      {"scenario_delete", {{"id", 7}}, "Senaryo kimliği (\"id\") bir UUID olmalı"},
  };
  for (const auto& row : cases) {
    const auto reply = table.dispatch(row.command, row.args);
    EXPECT_FALSE(reply.ok()) << row.args.dump();
    EXPECT_EQ(reply.error(), row.error) << row.args.dump();
  }
  EXPECT_EQ(table.dispatch("scenarios_list", json::object()).result(), json::array());
}

TEST(ScenarioCommandsWithoutDatabaseTest, EveryCommandRejects) {
  // The arguments are empty for every command, yet scenario_save complains about the database and
  // not about the missing id: the database is checked first.
  const auto table = makeHostCommands({.productPageUrl = "https://verimora.example/p"});
  for (const char* command : {"scenarios_list", "scenario_save", "scenario_delete"}) {
    const auto reply = table.dispatch(command, json::object());
    EXPECT_FALSE(reply.ok()) << command;
    EXPECT_EQ(reply.error(), "Veri deposu açık değil") << command;
  }
}

}  // namespace
}  // namespace verimora

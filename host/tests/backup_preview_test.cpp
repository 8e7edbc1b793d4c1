/*
 * Checks what the program tells the user about a merge before it happens, and how it opens the
 * folder of a safety copy afterwards. The note about kept values is tested first as a plain
 * function on two maps, then through BackupDesk on real databases, where inspect gives the preview
 * and a token and restore takes that token. The last test goes through the command table instead,
 * with a small script standing in for the system's folder opener.
 */
#include "backup/backup_commands.hpp"
#include "backup/backup_file.hpp"
#include "bridge/host_commands.hpp"
#include "storage/database.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const json kFactoryPrices = {{"version", 1}, {"values", {{"whole", {{"prices", {{"Kalçalı But", "75,00"}}}}}}}};
// This set and the next differ in one price, 99,00 against 120,00, which is enough to count as
// other values.
const json kPlantPrices = {{"version", 1}, {"values", {{"whole", {{"prices", {{"Kalçalı But", "99,00"}}}}}}}};
const json kOtherPrices = {{"version", 1}, {"values", {{"whole", {{"prices", {{"Kalçalı But", "120,00"}}}}}}}};

// A backup holding `values` (key -> stored set; null where none was stored) and nothing else:
// what a merge keeps depends on the product values alone.
std::string backupWith(const json& values) {
  return json{{"format", "verimora-pro-yedek"},
              {"formatVersion", 1},
              {"programVersion", "1.0.0"},
              {"createdAt", "2026-12-14T08:30:00.125Z"},
              {"values", values},
              {"scenarios", json::array()},
              {"records", json::array()}}
      .dump();
}

// The outcome turns on whether this computer has saved values. Without them the factory values are
// kept, even if working values were typed in; with them its own are kept, provided the file
// differs. In the fifth case the saved sets are equal and the working ones alone differ (120,00
// against 99,00), which still counts. A file without values loses nothing, so both flags stay
// false.
TEST(MergeValuesNoteTest, SaysWhatAMergeKeepsOnlyWhenItDropsSomethingOfTheBackup) {
  using Values = std::map<std::string, json>;
  const struct {
    const char* name;
    Values backup;
    Values here;
    bool keepsFactory;
    bool keepsOwn;
  } cases[] = {
      {"factory computer, saved values in the file", {{"standards.saved", kPlantPrices}}, {}, true, false},
      {"factory computer, only working values in the file", {{"standards.working", kPlantPrices}}, {}, true, false},
      {"factory computer with typed values, saved ones in the file",
       {{"standards.saved", kPlantPrices}},
       {{"standards.working", kOtherPrices}},
       true,
       false},
      {"saved values here, other ones in the file",
       {{"standards.saved", kPlantPrices}},
       {{"standards.saved", kOtherPrices}},
       false,
       true},
      {"saved values here, the file's working ones differ",
       {{"standards.saved", kPlantPrices}, {"standards.working", kOtherPrices}},
       {{"standards.saved", kPlantPrices}, {"standards.working", kPlantPrices}},
       false,
       true},
      {"the same values here and in the file",
       {{"standards.saved", kPlantPrices}, {"standards.working", kPlantPrices}},
       {{"standards.saved", kPlantPrices}, {"standards.working", kPlantPrices}},
       false,
       false},
      {"no values in the file, factory computer", {}, {}, false, false},
      {"no values in the file, saved values here", {}, {{"standards.saved", kPlantPrices}}, false, false},
  };
  for (const auto& c : cases) {
    // A key missing from either map means that nothing was stored under it.
    const auto note = mergeValuesNote(c.backup, c.here);
    EXPECT_EQ(note.keepsFactoryValues, c.keepsFactory) << c.name;
    EXPECT_EQ(note.keepsOwnValues, c.keepsOwn) << c.name;
  }
}

// Gives each test a folder named after the process, so test programs running side by side do not
// share databases. It is cleared before use as well, since an aborted run may have left one with
// the same number.
class BackupPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("verimora-preview-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Runs after the test body's locals are gone, so the databases opened there are already closed
  // when their files are removed.
  void TearDown() override { fs::remove_all(dir_); }

  // Each `name` gets a folder of its own, which lets one test hold two separate computers. The
  // folder is not made here; the open call is relied on to make it.
  std::unique_ptr<Database> open(const std::string& name) {
    return Database::open(dir_ / name / "verimora.db").database;
  }

  fs::path dir_;
};

TEST_F(BackupPreviewTest, ThePreviewSaysWhenAMergeKeepsTheFactoryValues) {
  const auto withPrices = backupWith({{"standards.saved", kPlantPrices}, {"standards.working", kPlantPrices}});
  // Both keys are present but null, which has to read the same as having no values at all.
  const auto withoutPrices = backupWith({{"standards.saved", nullptr}, {"standards.working", nullptr}});

  auto factory = open("factory");
  // The desk gets a bare pointer, so the database is declared first and outlives it.
  BackupDesk factoryDesk(factory.get(), "1.0.0");
  auto preview = factoryDesk.inspect(withPrices, "yedek.json");
  EXPECT_EQ(preview["mergeKeepsFactoryValues"], true);
  EXPECT_EQ(preview["mergeKeepsOwnValues"], false);
  preview = factoryDesk.inspect(withoutPrices, "yedek.json");
  EXPECT_EQ(preview["mergeKeepsFactoryValues"], false);
  EXPECT_EQ(preview["mergeKeepsOwnValues"], false);

  auto plant = open("plant");
  // This computer's price is 120,00 where the file says 99,00, so a merge would leave the file's
  // price out.
  plant->put("standards.saved", kOtherPrices);
  plant->put("standards.working", kOtherPrices);
  BackupDesk plantDesk(plant.get(), "1.0.0");
  preview = plantDesk.inspect(withPrices, "yedek.json");
  EXPECT_EQ(preview["mergeKeepsFactoryValues"], false);
  EXPECT_EQ(preview["mergeKeepsOwnValues"], true);
  preview = plantDesk.inspect(withoutPrices, "yedek.json");
  EXPECT_EQ(preview["mergeKeepsFactoryValues"], false);
  EXPECT_EQ(preview["mergeKeepsOwnValues"], false);

  // After a replace this computer holds the file's values: a merge of it drops nothing.
  const auto token = factoryDesk.inspect(withPrices, "yedek.json")["token"].get<std::string>();
  // The token comes from a fresh inspection of `withPrices`, because the one before it showed the
  // file without prices.
  factoryDesk.restore(token, RestoreMode::Replace);
  preview = factoryDesk.inspect(withPrices, "yedek.json");
  EXPECT_EQ(preview["mergeKeepsFactoryValues"], false);
  EXPECT_EQ(preview["mergeKeepsOwnValues"], false);
}

TEST_F(BackupPreviewTest, TheSafetyCopyFolderOpensFromWhatTheHostWroteAfterARestore) {
#if defined(_WIN32)
  // The skip also returns from the test body, so nothing below runs there.
  GTEST_SKIP() << "the recording opener is a shell script";
#endif
  // An opener that writes down its arguments, then moves the note into place in one step.
  const auto opener = dir_ / "opener";
  const auto note = dir_ / "opened";
  // The waiting loop below looks for the note's existence alone. Writing to a .tmp name and
  // renaming it means the note is complete as soon as it can be seen. The unnamed stream closes at
  // the end of this statement, which matters because Linux refuses to run a script still open for
  // writing.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << note.string() << ".tmp\"\nmv \"" << note.string()
                        << ".tmp\" \"" << note.string() << "\"\n";
  // A newly written file has no execute permission.
  fs::permissions(opener, fs::perms::owner_all);

  auto database = open("plant");
  BackupDesk desk(database.get(), "1.0.0");
  auto table = makeHostCommands({.productPageUrl = "https://verimora.example",
                                 .openerProgram = opener.string(),
                                 .database = database.get(),
                                 .backups = &desk});

  // No restore has run yet in this session, so there is no folder to open and the command has to
  // say so.
  const auto before = table.dispatch("backup_open_folder", {{"of", "safetyCopy"}});
  EXPECT_FALSE(before.ok());
  EXPECT_EQ(before.error(), "Bu oturumda güvenlik kopyası oluşturulmadı");
  // The page names one of two known folders and cannot hand in a path: "/etc" is refused as an
  // unknown word.
  const auto unknown = table.dispatch("backup_open_folder", {{"of", "/etc"}});
  EXPECT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "Açılacak klasör (\"of\") backup veya safetyCopy olmalı");

  const auto token = desk.inspect(backupWith({{"standards.saved", kPlantPrices}}), "yedek.json")["token"];
  // Even a merge into an empty database makes a safety copy, whose path comes back in the result.
  const auto restored = table.dispatch("backup_restore", {{"token", token}, {"mode", "merge"}});
  ASSERT_TRUE(restored.ok()) << restored.error();
  const fs::path safetyCopy = restored.result()["safetyCopy"].get<std::string>();
  ASSERT_TRUE(fs::exists(safetyCopy)) << safetyCopy;

  const auto opened = table.dispatch("backup_open_folder", {{"of", "safetyCopy"}});
  ASSERT_TRUE(opened.ok()) << opened.error();
  // The opener is a separate process that may still be running when the command returns, so the
  // test polls every 10 ms for up to 20 s. The steady clock keeps that limit right if the system
  // time is changed meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(note) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(note)) << "the opener never ran within 20 s";
  std::stringstream arguments;
  arguments << std::ifstream(note).rdbuf();
  // The script prints one line for each argument, so this also shows that the folder was the
  // single argument passed.
  EXPECT_EQ(arguments.str(), safetyCopy.parent_path().string() + "\n");
}

}  // namespace
}  // namespace verimora

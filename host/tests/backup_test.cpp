/*
 * Follows backups from their text to a restored database. Reading tests feed good and bad
 * documents to readBackup, checkBackup and the desk's inspect and compare the exact refusals;
 * further tests cover timestamps, scenario names and the atomic file write. The restore tests work
 * on real databases: backupDocument writes one out as text, checkBackup turns text into a checked
 * backup, and restoreBackup merges it in or replaces what is there. The last test drives the same
 * steps through the command table, where a token ties each restore to the preview shown before it.
 */
#include "backup/backup_commands.hpp"
#include "backup/backup_file.hpp"
#include "bridge/host_commands.hpp"
#include "platform/file_system.hpp"
#include "storage/database.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A fixed creation time lets two documents written at different moments be compared as plain text.
constexpr const char* kCreatedAt = "2026-12-14T08:30:00.125Z";

// Bad files and a good one, shared with the page's own reading of backups.
json sharedCases() {
  std::ifstream in(fs::path(VERIMORA_TEST_DATA_DIR) / "backup_files.json");
  return json::parse(in);
}

// A shift exactly as the page saves it.
json savedShift() {
  std::ifstream in(fs::path(VERIMORA_TEST_DATA_DIR) / "saved_shift.json");
  return json::parse(in)["record"];
}

// Binary mode hands back the bytes as they are on disk, with no change of line endings.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A directory iterator gives no promised order, so the names are sorted before they are compared.
std::vector<std::string> folderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BackupReadingTest, EveryBadFileIsRefusedWithItsOwnReason) {
  const auto cases = sharedCases();
  for (const auto& row : cases["bad"]) {
    // Some faults cannot be held in a parsed document, such as text that is not JSON at all, so a
    // case may give its raw text instead of a document to dump.
    const std::string text = row.contains("text") ? row["text"].get<std::string>() : row["document"].dump();
    try {
      readBackup(text);
      // Reached when nothing was thrown. An exception of another type passes the catch below and
      // fails the test too.
      ADD_FAILURE() << row["case"] << ": was accepted";
    } catch (const BackupError& error) {
      EXPECT_EQ(std::string(error.what()), row["error"].get<std::string>()) << row["case"];
    }
  }
}

// Sound JSON of the right layout whose records hold values no report can compute with: each is
// refused before anything is shown, naming the record and the field.
TEST(BackupReadingTest, ARecordTheProgramCannotComputeWithIsRefusedAtThePreview) {
  const auto cases = sharedCases();
  // With no rows the loop would check nothing and still pass.
  ASSERT_FALSE(cases["badRecordValues"].empty());
  for (const auto& row : cases["badRecordValues"]) {
    const std::string text = row.contains("text") ? row["text"].get<std::string>() : row["document"].dump();
    // The desk has no database behind it, so the refusal has to come from the text alone.
    BackupDesk desk(static_cast<BackupStorage*>(nullptr), "1.0.0");
    try {
      desk.inspect(text, "yedek.json");
      ADD_FAILURE() << row["case"] << ": was shown";
    } catch (const BackupError& error) {
      EXPECT_EQ(std::string(error.what()), row["error"].get<std::string>()) << row["case"];
    }
  }
  // Out of range, though valid JSON: told apart from a damaged file wherever the number stands.
  for (const char* number : {"1e309", "-1e309", "123e456"}) {
    try {
      // Two line breaks stand before the number, which puts it on the third line, the one the
      // message must name. A double ends near 1.8e308, so even 1e309 does not fit.
      readBackup(std::string("{\"format\":\n\n ") + number + "}");
      ADD_FAILURE() << number << " was read";
    } catch (const BackupError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Dosya okunamadı: 3. satırdaki ") + number +
                                               " sayısı okunamayacak kadar büyük; dosyayı bu program yazmamış ya "
                                               "da dosya değiştirilmiş olabilir");
    }
  }
}

// A record as the page saves it, and one saved before its summary kept the yield gap, pass.
TEST(BackupReadingTest, RecordsAsThePageSavesThemAreRead) {
  auto document = sharedCases()["valid"];
  auto shift = savedShift();
  document["records"].push_back(shift);
  // The second copy needs an id of its own, since the first is already in the document.
  shift["id"] = "7c8d9e0f-1a2b-4c3d-8e4f-5a6b7c8d9e0f";
  shift["summary"].erase("yieldGap");
  shift["summary"].erase("yieldGapExact");
  document["records"].push_back(shift);
  const auto contents = readBackup(document.dump(1));
  // Two records from the shared document and the two added here.
  ASSERT_EQ(contents.records.size(), 4u);
  // Index 2 is the first record added, so reading keeps the order of the file.
  EXPECT_EQ(contents.records[2].payload, savedShift()["payload"]);
}

TEST(BackupReadingTest, AGoodFileIsReadWholeAndPreviewed) {
  const auto cases = sharedCases();
  const auto contents = readBackup(cases["valid"].dump());
  // The name and the size are passed in and simply shown: 1234 is not the length of this text. The
  // shared preview lacks both, so they are checked here and erased before the comparison.
  auto preview = backupPreviewJson(checkBackup(cases["valid"].dump()), "yedek.json", 1234);
  EXPECT_EQ(preview["fileName"], "yedek.json");
  EXPECT_EQ(preview["fileBytes"], 1234);
  preview.erase("fileName");
  preview.erase("fileBytes");
  EXPECT_EQ(preview, cases["validPreview"]);
  ASSERT_EQ(contents.records.size(), 2u);
  EXPECT_EQ(contents.records[0].payload, cases["valid"]["records"][0]["payload"]);
  // The summary is kept as text. Parsing it first compares the content, whatever the spacing or
  // order of keys.
  EXPECT_EQ(json::parse(contents.records[0].summaryJson), cases["valid"]["records"][0]["summary"]);
  // A value written as null was not stored and stays absent.
  EXPECT_EQ(contents.values.count("standards.saved"), 0u);
  EXPECT_EQ(contents.values.at("standards.working"), cases["valid"]["values"]["standards.working"]);
}

TEST(BackupReadingTest, TextThatIsNotUtf8AndFilesTooLargeAreRefusedUnread) {
  // The byte 0xFF occurs in no valid UTF-8 text.
  EXPECT_THROW(readBackup("{\"format\":\"verimora-pro-yedek\xFF\"}"), BackupError);
  const fs::path file = fs::temp_directory_path() / ("verimora-huge-" + std::to_string(::getpid()) + ".json");
  { std::ofstream create(file); }
  // One byte past the limit, the smallest size that must be refused. The file has to exist before
  // it can be resized, hence the empty one made above.
  fs::resize_file(file, kMaxBackupBytes + 1);  // sparse: nothing is written
  try {
    readBackupFile(file);
    ADD_FAILURE() << "a file past the limit was read";
  } catch (const BackupError& error) {
    EXPECT_EQ(std::string(error.what()), "Yedek dosyası çok büyük (en çok 200 MB)");
  }
  fs::remove(file);
  // The file is gone now, and a missing file is reported with the same error type as a bad one.
  EXPECT_THROW(readBackupFile(file), BackupError);
}

// The date must exist: 29 February passes in the leap year 2024 and fails in 2025. Minutes stop at
// 59, every field keeps its two digits, and the T and the closing Z are required, so an offset
// such as +03:00 is refused. A fraction may be left out, but a dot needs digits after it, and
// nothing else.
TEST(BackupReadingTest, UtcTimestampsAreRealMomentsInUtc) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"2026-12-14T08:30:00Z", true},  {"2026-12-14T08:30:00.1Z", true},    {"2024-02-29T23:59:59.999Z", true},
      {"2025-02-29T10:00:00Z", false}, {"2026-12-14T08:30:00", false},      {"2026-12-14T08:30:00+03:00", false},
      {"2026-12-14 08:30:00Z", false}, {"2026-12-14T08:60:00Z", false},     {"2026-12-14T08:30:00.Z", false},
      {"2026-12-14T8:30:00Z", false},  {"2026-12-14T08:30:00.12aZ", false}, {"", false},
  };
  for (const auto& row : cases) EXPECT_EQ(isUtcTimestamp(row.text), row.valid) << row.text;
}

TEST(BackupReadingTest, AServerBackupNamesWhereItsRecordsCameFromAndIsCheckedLikeTheRest) {
  auto document = sharedCases()["valid"];
  const json source = {{"kind", "server"},
                       {"server", "10.0.0.5:5432"},
                       {"database", "verimora"},
                       {"allPlants", false},
                       {"plant", "Merkez Tesis"}};
  document["source"] = source;
  // The plant and the computer are optional in a record; each one gets them here so that reading
  // them into `origin` can be checked.
  for (auto& record : document["records"]) {
    record["plant"] = "Merkez Tesis";
    record["computer"] = "ofis-1";
  }
  const auto backup = checkBackup(document.dump());
  EXPECT_EQ(backup.header.source, source);
  ASSERT_FALSE(backup.records.empty());
  EXPECT_EQ(backup.records[0].origin.plant, "Merkez Tesis");
  EXPECT_EQ(backup.records[0].origin.computer, "ofis-1");
  EXPECT_EQ(backupPreviewJson(backup, "yedek.json", 1)["source"], source);

  // Each entry breaks one rule. The fourth works through two fields together: allPlants is false,
  // so the name of the one plant is needed and null will not do.
  const std::vector<std::pair<const char*, std::function<void(json&)>>> faults = {
      {"source not an object", [](json& d) { d["source"] = "sunucu"; }},
      {"another kind of source", [](json& d) { d["source"]["kind"] = "bulut"; }},
      {"no allPlants", [](json& d) { d["source"].erase("allPlants"); }},
      {"one plant without its name", [](json& d) { d["source"]["plant"] = nullptr; }},
      {"an empty server", [](json& d) { d["source"]["server"] = ""; }},
      {"a record's plant not a text", [](json& d) { d["records"][0]["plant"] = 7; }},
      {"a record's empty computer", [](json& d) { d["records"][0]["computer"] = ""; }},
  };
  for (const auto& [name, spoil] : faults) {
    // A fresh copy for each fault, so that no refusal can come from the fault before it.
    auto spoiled = document;
    spoil(spoiled);
    EXPECT_THROW(checkBackup(spoiled.dump()), BackupError) << name;
  }
}

// A clashing name gets " (yedek)", and " (yedek 2)" if that is taken as well. The suffix has 8
// characters, so a name of 60 is cut to 52 to stay at 60.
TEST(BackupNamesTest, MergedScenarioNamesNeverClashAndStayWithinSixtyCharacters) {
  const std::string long60(60, 'a');
  // The letter takes two bytes in UTF-8, so this name has 60 characters but 120 bytes. A cut that
  // counted bytes would shorten it too far.
  const std::string turkish60 = [] {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "ş";
    return text;
  }();
  const struct {
    std::vector<std::string> taken;
    std::vector<std::string> incoming;
    std::vector<std::string> expected;
  } cases[] = {
      {{}, {"Ekim"}, {"Ekim"}},
      {{"Ekim"}, {"Ekim", "Kasım"}, {"Ekim (yedek)", "Kasım"}},
      {{"Ekim", "Ekim (yedek)"}, {"Ekim"}, {"Ekim (yedek 2)"}},
      {{long60}, {long60}, {std::string(52, 'a') + " (yedek)"}},
      {{turkish60}, {turkish60}, {[] {
         std::string text;
         for (int i = 0; i < 52; ++i) text += "ş";
         return text + " (yedek)";
       }()}},
      // The cut leaves no space before the suffix.
      {{std::string(51, 'a') + " bbbbbbbb"}, {std::string(51, 'a') + " bbbbbbbb"}, {std::string(51, 'a') + " (yedek)"}},
  };
  // In the last row the 52nd character is a space. It is dropped along with the rest, which leaves
  // 51 letters and a name of 59 characters.
  for (const auto& row : cases) EXPECT_EQ(mergedScenarioNames(row.taken, row.incoming), row.expected);
}

// The second write is longer than the first and must replace all of it. The folder is listed after
// each stage, because a temporary file left behind would show up there.
TEST(AtomicWriteTest, ReplacesWholeOrLeavesTheOldFileAndNoTemporaryBehind) {
  const fs::path dir = fs::temp_directory_path() / ("verimora-atomic-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "yedek.json";
  writeFileAtomically(file, "first");
  writeFileAtomically(file, "second, longer");
  EXPECT_EQ(readText(file), "second, longer");
  EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"yedek.json"});

  // A folder where the file should go: the rename fails, nothing of the attempt stays.
  fs::create_directories(dir / "taken.json" / "inside");
  // The directory in the way is not empty, so it cannot be swapped for a file. It must come
  // through with its content.
  EXPECT_THROW(writeFileAtomically(dir / "taken.json", "x"), BackupError);
  EXPECT_TRUE(fs::is_directory(dir / "taken.json" / "inside"));
  EXPECT_EQ(folderEntries(dir), (std::vector<std::string>{"taken.json", "yedek.json"}));

  // The parent folder does not exist and is not made on the way: the write fails instead.
  EXPECT_THROW(writeFileAtomically(dir / "missing" / "yedek.json", "x"), BackupError);
  fs::remove_all(dir);
}

// The ids of A and B are those of the shared valid document. They sort as A, B, local (0d, 1e,
// 4b), the order in which the expected lists below are written.
constexpr const char* kRecordA = "0d6b8f5e-3b2a-4c1d-9e8f-7a6b5c4d3e2f";
constexpr const char* kRecordB = "1e7c9a6f-4c3b-4d2e-8f9a-8b7c6d5e4f3a";
constexpr const char* kRecordLocal = "4b0fcc9c-7f6e-4a5b-9c2d-1e0f9a8b7c6d";
constexpr const char* kScenarioA = "2f8daa7a-5d4c-4e3f-9a0b-9c8d7e6f5a4b";
constexpr const char* kScenarioLocal = "5c1add0d-8a7f-4b6c-8d3e-2f1a0b9c8d7e";

// Holds one folder for each process with a subfolder for each database, so a test can copy data
// from one program to another.
class BackupRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("verimora-backup-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The options let a test hook into the commit; without them the database opens with its
  // defaults.
  std::unique_ptr<Database> open(const std::string& name, DatabaseOptions options = {}) {
    return Database::open(dir_ / name / "verimora.db", std::move(options)).database;
  }

  // A plant's data: product values, one scenario, one record of its own.
  static void fillLocal(Database& database) {
    database.put("standards.working", {{"values", {{"whole", {{"buyPrice", "70,00"}}}}}});
    // The saved price differs from the working one, 69,00 against 70,00, so a restore that mixed
    // up the two keys would be noticed.
    database.put("standards.saved", {{"values", {{"whole", {{"buyPrice", "69,00"}}}}}});
    // A screen setting, which the tests below expect to stay out of backups and to survive a
    // restore.
    database.put("preferences.settings", {{"zoom", "zoom108"}});
    // The name is the same as that of the scenario in the shared document, under another id, which
    // forces a rename when the two are merged.
    database.putScenario(kScenarioLocal, "14 Ekim fiyatları", {{"whole", {{"buyPrice", "60,00"}}}});
    const auto shift = savedShift();
    database.addRecord(kRecordLocal, "2026-12-01", "Akşam", shift["summary"], shift["payload"]);
  }

  static std::vector<std::string> recordIds(const Database& database) {
    std::vector<std::string> ids;
    // These two dates enclose all four-digit years, so the range takes in every record the tests
    // add.
    for (const auto& record : database.recordsBetween("0001-01-01", "9999-12-31")) ids.push_back(record.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // Unlike the record ids these are left unsorted, so the comparisons also check the order in
  // which the database lists its scenarios.
  static std::vector<std::string> scenarioNames(const Database& database) {
    std::vector<std::string> names;
    for (const auto& scenario : database.scenarios()) names.push_back(scenario.id + " " + scenario.name);
    return names;
  }

  fs::path dir_;
};

TEST_F(BackupRestoreTest, AReplaceIntoAnEmptyProgramGivesBackTheSameDocument) {
  auto source = open("source");
  fillLocal(*source);
  auto shift = savedShift();
  // The two changes set this record apart from the local one, which is made from the same saved
  // shift.
  shift["summary"]["score"] = 92;
  shift["payload"]["corrections"] = json::array();
  source->addRecord(kRecordA, "2026-03-02", "Gece", shift["summary"], shift["payload"]);
  // This text is both the input of the restore and the result expected back from the target.
  const auto document = source->backupDocument("1.0.0", kCreatedAt);

  auto target = open("target");
  const auto outcome = target->restoreBackup(checkBackup(document), RestoreMode::Replace);
  EXPECT_EQ(outcome.recordsAdded, 2u);
  EXPECT_EQ(outcome.scenariosAdded, 1u);
  // Comparing whole documents covers values, scenarios and records at once, including fields this
  // test does not name.
  EXPECT_EQ(target->backupDocument("1.0.0", kCreatedAt), document);
  // Creation times travel with the records.
  EXPECT_EQ(target->findRecord(kRecordA)->createdAt, source->findRecord(kRecordA)->createdAt);
  // Settings of the screen stay with the machine.
  EXPECT_FALSE(target->get("preferences.settings").has_value());
}

TEST_F(BackupRestoreTest, AMergeAddsWhatIsNewAndKeepsTheProductValues) {
  auto database = open("plant");
  fillLocal(*database);
  // Taken before the merge; the file brings working values of its own, which must not replace
  // these.
  const auto valuesBefore = database->get("standards.working");
  const auto backup = checkBackup(sharedCases()["valid"].dump());

  // Both records and the scenario have ids not found here, so all are added. The scenario's name
  // is taken by the local one, so it is stored with " (yedek)" and counted as added and as
  // renamed.
  const auto outcome = database->restoreBackup(backup, RestoreMode::Merge);
  EXPECT_EQ(outcome.recordsAdded, 2u);
  EXPECT_EQ(outcome.recordsSkipped, 0u);
  EXPECT_EQ(outcome.scenariosAdded, 1u);
  EXPECT_EQ(outcome.scenariosRenamed, 1u);
  EXPECT_EQ(recordIds(*database), (std::vector<std::string>{kRecordA, kRecordB, kRecordLocal}));
  EXPECT_EQ(scenarioNames(*database),
            (std::vector<std::string>{std::string(kScenarioLocal) + " 14 Ekim fiyatları",
                                      std::string(kScenarioA) + " 14 Ekim fiyatları (yedek)"}));
  EXPECT_EQ(database->get("standards.working"), valuesBefore);

  // The same file again: everything exists, so nothing is added and nothing else changes.
  const auto documentBefore = database->backupDocument("1.0.0", kCreatedAt);
  // The scenario is recognised although it is now stored under a changed name, so the match cannot
  // rest on the name. Otherwise each repeated merge would add one more copy.
  const auto again = database->restoreBackup(backup, RestoreMode::Merge);
  EXPECT_EQ(again.recordsAdded, 0u);
  EXPECT_EQ(again.recordsSkipped, 2u);
  EXPECT_EQ(again.scenariosAdded, 0u);
  EXPECT_EQ(again.scenariosSkipped, 1u);
  EXPECT_EQ(database->backupDocument("1.0.0", kCreatedAt), documentBefore);
}

TEST_F(BackupRestoreTest, AReplaceMakesEverythingExactlyTheFilesAfterASafetyCopyOfWhatWasThere) {
  auto database = open("plant");
  fillLocal(*database);
  const auto cases = sharedCases();
  const auto outcome = database->restoreBackup(checkBackup(cases["valid"].dump()), RestoreMode::Replace);

  // The local record and scenario are gone. With no local scenario left there is no clash either,
  // so the file's scenario keeps its plain name.
  EXPECT_EQ(recordIds(*database), (std::vector<std::string>{kRecordA, kRecordB}));
  EXPECT_EQ(scenarioNames(*database), std::vector<std::string>{std::string(kScenarioA) + " 14 Ekim fiyatları"});
  EXPECT_EQ(database->get("standards.working"), cases["valid"]["values"]["standards.working"]);
  EXPECT_FALSE(database->get("standards.saved").has_value()) << "absent from the file, so gone";
  // Preferences are not part of the file, yet the replace leaves them alone instead of treating
  // them as absent.
  EXPECT_EQ(database->get("preferences.settings"), json({{"zoom", "zoom108"}}));

  // The safety copy holds the data as it was before.
  ASSERT_TRUE(fs::exists(outcome.safetyCopy)) << outcome.safetyCopy;
  // The copy lies next to the database it was made from.
  EXPECT_EQ(fs::path(outcome.safetyCopy).parent_path(), dir_ / "plant");
  const fs::path copyDir = dir_ / "copy";
  fs::create_directories(copyDir);
  // The copy is opened from a folder of its own under the usual file name, which leaves the safety
  // copy itself untouched.
  fs::copy_file(outcome.safetyCopy, copyDir / "verimora.db");
  auto before = Database::open(copyDir / "verimora.db").database;
  // The file's records are missing here, which shows that the copy was made before the replace
  // began to write.
  EXPECT_EQ(recordIds(*before), std::vector<std::string>{kRecordLocal});
  EXPECT_EQ(before->get("standards.saved"), json({{"values", {{"whole", {{"buyPrice", "69,00"}}}}}}));
}

TEST_F(BackupRestoreTest, AFailureInTheMiddleLeavesTheDatabaseAsItWasAndNamesTheSafetyCopy) {
  // Declared before the database, whose hook refers to it, so it is still there for as long as the
  // hook can run.
  bool failCommit = false;
  auto database = open("plant", {.beforeCommit = [&failCommit] {
                         if (failCommit) throw DatabaseError("disk dolu");
                       }});
  // The flag is still off, so these writes commit normally.
  fillLocal(*database);
  const auto documentBefore = database->backupDocument("1.0.0", kCreatedAt);
  const auto backup = checkBackup(sharedCases()["valid"].dump());
  // Each mode starts from the same data, because the check at the end of the loop has just shown
  // that the failed restore changed nothing.
  for (const auto mode : {RestoreMode::Merge, RestoreMode::Replace}) {
    failCommit = true;
    try {
      database->restoreBackup(backup, mode);
      ADD_FAILURE() << "the failed restore reported success";
    } catch (const BackupError& error) {
      const std::string text = error.what();
      // The cause given by the database has to stay in the message that the user sees.
      EXPECT_NE(text.find("disk dolu"), std::string::npos) << text;
      // The path is checked up to the fixed start of the file name; what follows it is left open.
      EXPECT_NE(text.find("Hiçbir değişiklik uygulanmadı; güvenlik kopyası: " +
                          platform::utf8Path(dir_ / "plant" / "verimora-safety-")),
                std::string::npos)
          << text;
    }
    // Switched off again so that the document below is read with the hook harmless.
    failCommit = false;
    EXPECT_EQ(database->backupDocument("1.0.0", kCreatedAt), documentBefore);
  }
}

// The desk holds one inspected backup at a time. The token given with its preview is the key to
// it, and a successful restore uses it up.
TEST_F(BackupRestoreTest, TheDeskAppliesOnlyTheBackupItShowedAndOnlyOnce) {
  auto database = open("plant");
  BackupDesk desk(database.get(), "1.0.0");
  // The table keeps pointers to the database and the desk, so both are declared before it.
  auto table =
      makeHostCommands({.productPageUrl = "https://verimora.example/p", .database = database.get(), .backups = &desk});
  const auto preview = desk.inspect(sharedCases()["valid"].dump(), "yedek.json");
  const auto token = preview["token"].get<std::string>();
  EXPECT_EQ(token.size(), 32u);

  const auto wrong = table.dispatch("backup_restore", {{"token", "0"}, {"mode", "merge"}});
  EXPECT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error(), "İncelenen yedek artık hazır değil; yedek dosyasını yeniden seçin");
  // The right token with an unknown mode is refused as well. Neither refusal uses up the backup,
  // as the restore below still succeeds with the same token.
  EXPECT_FALSE(table.dispatch("backup_restore", {{"token", token}, {"mode", "both"}}).ok());

  const auto applied = table.dispatch("backup_restore", {{"token", token}, {"mode", "merge"}});
  ASSERT_TRUE(applied.ok()) << applied.error();
  EXPECT_EQ(applied.result()["recordsAdded"], 2);
  // The same call a second time fails because the backup has already been applied.
  EXPECT_FALSE(table.dispatch("backup_restore", {{"token", token}, {"mode", "merge"}}).ok());

  // What a backup command writes is a backup the desk reads back.
  const auto written = table.dispatch("backup_document", json::object());
  ASSERT_TRUE(written.ok());
  // The database was empty before the merge, so the document holds just the two records that came
  // with it.
  EXPECT_EQ(desk.inspect(written.resultText(), "yedek.json")["recordCount"], 2);

  // A failed inspection leaves nothing to restore, not even the backup shown before it.
  const auto shown = desk.inspect(written.resultText(), "yedek.json")["token"].get<std::string>();
  EXPECT_THROW(desk.inspect("{}", "bozuk.json"), BackupError);
  // The token was good until the failed inspection. Had the older backup stayed ready, the user
  // could restore a file other than the one chosen last.
  EXPECT_FALSE(table.dispatch("backup_restore", {{"token", shown}, {"mode", "merge"}}).ok());
}

}  // namespace
}  // namespace verimora

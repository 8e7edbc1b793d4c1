// Backups of a computer whose records live on the shared server, on the real server ctest starts:
// which plant's records a backup holds, a restore that the server refuses half-way leaving it as
// it was, and the safety backup written first bringing back what was there.

#include "backup/backup_commands.hpp"
#include "postgres_test_server.hpp"
#include "storage/database.hpp"
#include "storage/kept_keys.hpp"
#include "storage/postgres_storage.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const json kSavedStandards = {{"prices", {{"whole", "61.25"}}}};
const json kWorkingStandards = {{"prices", {{"whole", "63.10"}}}};

// Two plants on one server database, and the desk of the computer in the first.
class ServerBackupTest : public ::testing::Test {
 protected:
  ServerBackupTest()
      : folder_(fs::temp_directory_path() / ("verimora-server-backup-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        settings_(programSettings(scratch_.name())),
        merkez_(settings_, {"Merkez Tesis", "ofis-1"}),
        kuzey_(settings_, {"Kuzey Tesis", "saha-2"}) {
    fs::remove_all(folder_);
    local_ = Database::open(folder_ / "verimora.db").database;
    desk_ = std::make_unique<BackupDesk>(local_.get(), "1.0.0");
    desk_->useSharedServer(&merkez_);

    const auto& shift = savedShift();
    merkez_.addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
    kuzey_.addRecord(idOf(2), "2026-11-02", "Akşam", shift["summary"], shift["payload"]);
    merkez_.putScenario(idOf(10), "Kasım fiyatları", {{"whole", "61.25"}});
    merkez_.put(kStandardsSavedKey, kSavedStandards);
    local_->put(kStandardsWorkingKey, kWorkingStandards);
  }
  ~ServerBackupTest() override {
    desk_.reset();
    local_.reset();
    fs::remove_all(folder_);
  }

  // What the server holds, whatever plant: each record's identity with its plant, the
  // calculations' names and the saved standards.
  struct Held {
    std::set<std::pair<std::string, std::string>> records;
    std::set<std::string> scenarios;
    std::optional<json> saved;
    bool operator==(const Held&) const = default;
  };
  Held held() const {
    Held found;
    const auto rows = merkez_.backupRows(std::nullopt);
    for (const auto& record : rows.records) found.records.emplace(record.id, record.origin.plant);
    for (const auto& scenario : rows.scenarios) found.scenarios.insert(scenario.name);
    found.saved = rows.savedStandards;
    return found;
  }

  // A computer's own backup (no source) of records `ids`, the last of which the server may refuse.
  std::string ownBackupOf(const std::vector<int>& ids) const {
    const auto& shift = savedShift();
    BackupContents contents;
    contents.programVersion = "1.0.0";
    contents.createdAt = "2026-12-01T08:00:00.000Z";
    contents.values[std::string(kStandardsSavedKey)] = json{{"prices", {{"whole", "70.00"}}}};
    contents.scenarios.push_back(
        StoredScenario{idOf(20), "Aralık fiyatları", "2026-12-01T08:00:00.000Z", json{{"whole", "70.00"}}});
    for (const int id : ids) {
      StoredRecord record{{idOf(id), "2026-12-0" + std::to_string(id % 9 + 1), "Gündüz", "2026-12-01T08:00:00.000Z",
                           shift["summary"].dump()},
                          shift["payload"]};
      contents.records.push_back(std::move(record));
    }
    return backupDocumentText(contents);
  }

  ScratchDatabase scratch_;
  fs::path folder_;
  PostgresSettings settings_;
  PostgresStorage merkez_;
  PostgresStorage kuzey_;
  std::unique_ptr<Database> local_;
  std::unique_ptr<BackupDesk> desk_;
};

TEST_F(ServerBackupTest, ABackupHoldsThisPlantsRecordsOrEveryPlantsAndSaysWhereTheyCameFrom) {
  const std::string address = settings_.host + ":" + std::to_string(settings_.port);
  for (const auto& [scope, ids, source] : {
           std::tuple{BackupScope::ThisPlant, std::set<std::string>{idOf(1)},
                      json{{"kind", "server"},
                           {"server", address},
                           {"database", scratch_.name()},
                           {"allPlants", false},
                           {"plant", "Merkez Tesis"}}},
           std::tuple{BackupScope::AllPlants, std::set<std::string>{idOf(1), idOf(2)},
                      json{{"kind", "server"},
                           {"server", address},
                           {"database", scratch_.name()},
                           {"allPlants", true},
                           {"plant", nullptr}}},
       }) {
    const auto text = desk_->document("2026-12-01T08:00:00.000Z", scope);
    ASSERT_FALSE(settings_.password.empty());
    EXPECT_EQ(text.find(settings_.password), std::string::npos) << "a backup never holds the password";
    const auto document = json::parse(text);
    EXPECT_EQ(document["source"], source);
    std::set<std::string> found;
    for (const auto& record : document["records"]) {
      found.insert(record["id"]);
      EXPECT_EQ(record["plant"], record["id"] == idOf(1) ? "Merkez Tesis" : "Kuzey Tesis");
    }
    EXPECT_EQ(found, ids);
    // The calculations and saved standards belong to no plant; the working values are this computer's.
    ASSERT_EQ(document["scenarios"].size(), 1u);
    EXPECT_EQ(document["values"][std::string(kStandardsSavedKey)], kSavedStandards);
    EXPECT_EQ(document["values"][std::string(kStandardsWorkingKey)], kWorkingStandards);

    // The program as it is reads it, and its preview names where the restore would write.
    auto preview = desk_->inspect(text, "yedek.json");
    EXPECT_EQ(preview["recordCount"], ids.size());
    EXPECT_EQ(preview["target"]["allPlants"], scope == BackupScope::AllPlants);
    EXPECT_EQ(preview["target"]["server"], address);
    EXPECT_EQ(preview["target"]["database"], scratch_.name());
  }
}

TEST_F(ServerBackupTest, ARestoreTheServerRefusesHalfWayLeavesItExactlyAsItWas) {
  const auto before = held();
  // The last record of the file is one the server refuses, after the others were written.
  auto admin = superuser(scratch_.name());
  admin->exec(
      "CREATE FUNCTION refuse_record() RETURNS trigger LANGUAGE plpgsql AS "
      "$$ BEGIN RAISE EXCEPTION 'kayıt reddedildi'; END $$",
      {}, "test trigger");
  admin->exec("CREATE TRIGGER refuse_one BEFORE INSERT ON verimora_records FOR EACH ROW WHEN (NEW.id = '" + idOf(5) +
                  "') EXECUTE FUNCTION refuse_record()",
              {}, "test trigger");

  for (const auto mode : {RestoreMode::Replace, RestoreMode::Merge}) {
    auto preview = desk_->inspect(ownBackupOf({3, 4, 5}), "yedek.json");
    try {
      desk_->restore(preview["token"].get<std::string>(), mode);
      ADD_FAILURE() << "the refused record must fail the restore";
    } catch (const BackupError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("kayıt reddedildi"), std::string::npos) << message;
      EXPECT_NE(message.find("Sunucuda hiçbir değişiklik uygulanmadı"), std::string::npos) << message;
      // The safety backup was written before, and holds this plant's records as they were.
      const auto safety = message.substr(message.find(folder_.string()));
      const auto copy = json::parse(readBackupFile(safety));
      ASSERT_EQ(copy["records"].size(), 1u);
      EXPECT_EQ(copy["records"][0]["id"], idOf(1));
    }
    EXPECT_EQ(held(), before);
    EXPECT_EQ(local_->get(kStandardsWorkingKey), kWorkingStandards);
  }
}

TEST_F(ServerBackupTest, TheSafetyBackupWrittenFirstRestoresWhatTheRestoreReplaced) {
  const auto before = held();
  auto preview = desk_->inspect(ownBackupOf({3, 4}), "eski-yedek.json");
  // A computer's own backup restores into this plant.
  EXPECT_EQ(preview["target"]["plant"], "Merkez Tesis");
  auto outcome = desk_->restore(preview["token"].get<std::string>(), RestoreMode::Replace);
  EXPECT_EQ(outcome["recordsAdded"], 2);

  // This plant's records are the file's; the other plant's stay; calculations and standards are the file's.
  const auto restored = held();
  EXPECT_EQ(restored.records, (std::set<std::pair<std::string, std::string>>{
                                  {idOf(2), "Kuzey Tesis"}, {idOf(3), "Merkez Tesis"}, {idOf(4), "Merkez Tesis"}}));
  EXPECT_EQ(restored.scenarios, std::set<std::string>{"Aralık fiyatları"});
  EXPECT_EQ(restored.saved, (json{{"prices", {{"whole", "70.00"}}}}));
  // The file held no working values: this computer's are gone with the replace.
  EXPECT_EQ(local_->get(kStandardsWorkingKey), std::nullopt);

  const fs::path safety = outcome["safetyCopy"].get<std::string>();
  EXPECT_EQ(safety.parent_path(), folder_);
  auto back = desk_->inspectFile(safety);
  EXPECT_EQ(back["source"]["plant"], "Merkez Tesis");
  desk_->restore(back["token"].get<std::string>(), RestoreMode::Replace);
  EXPECT_EQ(held(), before);
  EXPECT_EQ(local_->get(kStandardsWorkingKey), kWorkingStandards);
}

TEST_F(ServerBackupTest, ABackupOfEveryPlantRestoresEveryPlantWithItsOwnRecords) {
  const auto text = desk_->document("2026-12-01T08:00:00.000Z", BackupScope::AllPlants);
  const auto before = held();
  merkez_.removeRecord(idOf(1));
  kuzey_.removeRecord(idOf(2));
  kuzey_.addRecord(idOf(7), "2026-11-05", "Gece", savedShift()["summary"], savedShift()["payload"]);

  auto preview = desk_->inspect(text, "yedek.json");
  EXPECT_EQ(preview["target"]["allPlants"], true);
  auto outcome = desk_->restore(preview["token"].get<std::string>(), RestoreMode::Replace);
  EXPECT_EQ(held(), before);
  // Its safety backup is of every plant too.
  const auto copy = json::parse(readBackupFile(outcome["safetyCopy"].get<std::string>()));
  EXPECT_EQ(copy["source"]["allPlants"], true);
  EXPECT_EQ(copy["records"].size(), 1u);
  EXPECT_EQ(copy["records"][0]["id"], idOf(7));
}

}  // namespace
}  // namespace verimora

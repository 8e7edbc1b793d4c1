// One contract for every place saved shifts and calculations are kept: the SQLite file and the
// shared PostgreSQL server answer the same calls alike. The PostgreSQL cases run on a real server
// that ctest starts for them (postgres_server.sh), each test on a database of its own.

#include "postgres_test_server.hpp"
#include "records/outbox_storage.hpp"
#include "records/record_commands.hpp"
#include "storage/database.hpp"
#include "storage/postgres_address.hpp"
#include "storage/postgres_storage.hpp"
#include "text/decimal_sum.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One storage of each kind, behind the two interfaces the commands use.
struct Storage {
  virtual ~Storage() = default;
  virtual RecordStorage& records() = 0;
  virtual ScenarioStorage& scenarios() = 0;
  virtual VersionedValueStorage& values() = 0;
};

struct SqliteStorage final : Storage {
  explicit SqliteStorage(const fs::path& folder) : opened(Database::open(folder / "verimora.db")) {}
  RecordStorage& records() override { return *opened.database; }
  ScenarioStorage& scenarios() override { return *opened.database; }
  VersionedValueStorage& values() override { return *opened.database; }
  Database::Opened opened;
};

struct ServerStorage final : Storage {
  ServerStorage() : storage(programSettings(scratch.name()), {"Merkez Tesis", "ofis-1"}) {}
  RecordStorage& records() override { return storage; }
  ScenarioStorage& scenarios() override { return storage; }
  VersionedValueStorage& values() override { return storage; }
  ScratchDatabase scratch;
  PostgresStorage storage;
};

json summaryWith(const char* name, json value) {
  json summary = savedShift()["summary"];
  summary[name] = std::move(value);
  return summary;
}

class StorageContract : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "sqlite") {
      const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
      folder_ = fs::temp_directory_path() / ("verimora-contract-" + std::to_string(::getpid()) + "-" +
                                             std::regex_replace(test->name(), std::regex("[^A-Za-z0-9]"), "_"));
      fs::remove_all(folder_);
      storage_ = std::make_unique<SqliteStorage>(folder_);
    } else {
      storage_ = std::make_unique<ServerStorage>();
    }
  }
  void TearDown() override {
    storage_.reset();
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  RecordStorage& records() { return storage_->records(); }
  ScenarioStorage& scenarios() { return storage_->scenarios(); }
  VersionedValueStorage& values() { return storage_->values(); }

  fs::path folder_;
  std::unique_ptr<Storage> storage_;
};

TEST_P(StorageContract, ARecordRoundTripsExactlyAndItsIdentityIsTakenOnce) {
  const auto& shift = savedShift();
  const auto added = records().addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
  EXPECT_EQ(added.id, idOf(1));
  EXPECT_EQ(added.date, "2026-11-02");
  EXPECT_EQ(added.shift, "Gündüz");
  EXPECT_TRUE(std::regex_match(added.createdAt, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
      << added.createdAt;
  // Amounts are decimal texts with every digit: the summary comes back as the same text.
  EXPECT_EQ(added.summaryJson, shift["summary"].dump());
  EXPECT_EQ(added.payload, shift["payload"]);
  const auto found = records().findRecord(idOf(1));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->summaryJson, added.summaryJson);
  EXPECT_EQ(found->createdAt, added.createdAt);
  EXPECT_FALSE(records().findRecord(idOf(2)));

  try {
    records().addRecord(idOf(1), "2026-11-03", "Akşam", shift["summary"], shift["payload"]);
    ADD_FAILURE() << "a second record with the same identity was kept";
  } catch (const DatabaseError& error) {
    EXPECT_STREQ(error.what(), "Kayıt saklanamadı: bu kimlikle bir kayıt zaten var");
  }
  EXPECT_EQ(records().findRecord(idOf(1))->date, "2026-11-02");
}

TEST_P(StorageContract, ListingTakesAnInclusiveRangeByDateThenSavingOrder) {
  const auto& shift = savedShift();
  const std::vector<std::pair<int, const char*>> saved = {{1, "2026-11-30"}, {2, "2026-11-01"}, {3, "2026-11-15"},
                                                          {4, "2026-11-01"}, {5, "2026-12-01"}, {6, "2026-10-31"},
                                                          {7, "2024-02-29"}, {8, "2026-11-15"}};
  for (const auto& [n, date] : saved) {
    records().addRecord(idOf(n), date, "Gündüz", summaryWith("crew", std::to_string(n)), shift["payload"]);
  }
  std::vector<std::string> ids;
  for (const auto& listed : records().recordsBetween("2026-11-01", "2026-11-30")) ids.push_back(listed.id);
  EXPECT_EQ(ids, (std::vector<std::string>{idOf(2), idOf(4), idOf(3), idOf(8), idOf(1)}));
  EXPECT_TRUE(records().recordsBetween("2026-11-02", "2026-11-14").empty());
  // The record commands close every month with its 31st.
  EXPECT_EQ(records().recordsBetween("2026-11-01", "2026-11-31").size(), 5u);
  EXPECT_EQ(records().recordsBetween("2024-02-01", "2024-02-31").size(), 1u);
  EXPECT_EQ(records().recordYears(), (std::vector<int>{2024, 2026}));
  // One computer's records, or one plant's alone on the server: every plant is this one.
  EXPECT_EQ(records().recordsBetween("2026-11-01", "2026-11-30", PlantScope::AllPlants).size(), 5u);
  EXPECT_EQ(records().recordYears(PlantScope::AllPlants), (std::vector<int>{2024, 2026}));
  // What the sums read is the same records in the same order, saving times aside.
  const auto listed = records().recordsBetween("2024-01-01", "2026-12-31");
  const auto summed = records().summariesBetween("2024-01-01", "2026-12-31");
  ASSERT_EQ(summed.size(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(std::tie(summed[i].id, summed[i].date, summed[i].shift, summed[i].summaryJson),
              std::tie(listed[i].id, listed[i].date, listed[i].shift, listed[i].summaryJson));
  }
}

TEST_P(StorageContract, ACorrectionAppendsToTheCorrectionsAndReplacesTheSummary) {
  const auto& shift = savedShift();
  json payload = shift["payload"];
  payload.erase("corrections");
  records().addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], payload);
  const json first = {{"at", "2026-11-03T08:00:00.000Z"}, {"purchase", "1"}};
  const json second = {{"at", "2026-11-04T08:00:00.000Z"}, {"purchase", "2"}};
  records().correctRecordPurchase(idOf(1), first, summaryWith("purchase", "1"));
  const auto corrected = records().correctRecordPurchase(idOf(1), second, summaryWith("purchase", "2"));
  ASSERT_TRUE(corrected);
  EXPECT_EQ(corrected->payload["corrections"], json::array({first, second}));
  const auto found = records().findRecord(idOf(1));
  EXPECT_EQ(found->payload["corrections"], json::array({first, second}));
  EXPECT_EQ(json::parse(found->summaryJson)["purchase"], "2");
  EXPECT_FALSE(records().correctRecordPurchase(idOf(9), first, shift["summary"]));

  // A correction made from a record read before another computer's is refused, and changes nothing.
  EXPECT_EQ(recordVersion(found->payload), 3);
  EXPECT_THROW(records().correctRecordPurchase(idOf(1), first, summaryWith("purchase", "9"), 2), RecordChanged);
  EXPECT_EQ(records().findRecord(idOf(1))->payload["corrections"].size(), 2u);
  EXPECT_EQ(json::parse(records().findRecord(idOf(1))->summaryJson)["purchase"], "2");
  const auto third = records().correctRecordPurchase(idOf(1), first, summaryWith("purchase", "3"), 3);
  EXPECT_EQ(recordVersion(third->payload), 4);
}

TEST_P(StorageContract, ARemovalSaysWhetherTheRecordWasThere) {
  const auto& shift = savedShift();
  records().addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
  records().addRecord(idOf(2), "2026-11-02", "Akşam", shift["summary"], shift["payload"]);
  EXPECT_TRUE(records().removeRecord(idOf(1)));
  EXPECT_FALSE(records().removeRecord(idOf(1)));
  EXPECT_FALSE(records().findRecord(idOf(1)));
  EXPECT_EQ(records().recordsBetween("2026-11-01", "2026-11-30").size(), 1u);
}

TEST_P(StorageContract, ScenariosAreKeptByIdentityUnderNamesNoOtherHolds) {
  const json values = {{"whole", {{"buyPrice", "98,50"}}}};
  scenarios().putScenario(idOf(1), "Zeytin", values);
  scenarios().putScenario(idOf(2), "Ağaç", values);
  scenarios().putScenario(idOf(3), "armut", values);
  // Ordered by the bytes of the name, whatever the server's own collation.
  std::vector<std::string> names;
  for (const auto& scenario : scenarios().scenarios()) names.push_back(scenario.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Ağaç", "Zeytin", "armut"}));

  const auto renamed = scenarios().putScenario(idOf(1), "Kasım fiyatları", {{"whole", {{"buyPrice", "99"}}}});
  EXPECT_EQ(renamed.name, "Kasım fiyatları");
  EXPECT_EQ(renamed.payload["whole"]["buyPrice"], "99");
  EXPECT_EQ(scenarios().scenarios().size(), 3u);
  try {
    scenarios().putScenario(idOf(4), "Ağaç", values);
    ADD_FAILURE() << "a second scenario took a name another holds";
  } catch (const DatabaseError& error) {
    EXPECT_STREQ(error.what(), "Senaryo saklanamadı: bu adla başka bir senaryo var");
  }
  EXPECT_TRUE(scenarios().removeScenario(idOf(2)));
  EXPECT_FALSE(scenarios().removeScenario(idOf(2)));
  EXPECT_EQ(scenarios().scenarios().size(), 2u);
}

TEST_P(StorageContract, AValueIsWrittenOnlyOverTheVersionItsWriterRead) {
  const std::string key = "standards.saved";
  EXPECT_EQ(values().getVersioned(key).version, 0);
  EXPECT_FALSE(values().getVersioned(key).value);
  const auto first = values().putIfVersion(key, {{"whole", {{"buyPrice", "103,00"}}}}, 0);
  ASSERT_TRUE(first.written);
  EXPECT_GT(first.stored.version, 0);
  // A second computer that read nothing and writes now finds the first one's value instead.
  const auto late = values().putIfVersion(key, {{"whole", {{"buyPrice", "99,00"}}}}, 0);
  EXPECT_FALSE(late.written);
  EXPECT_EQ(late.stored.version, first.stored.version);
  EXPECT_EQ((*late.stored.value)["whole"]["buyPrice"], "103,00");
  const auto second = values().putIfVersion(key, {{"whole", {{"buyPrice", "101,50"}}}}, first.stored.version);
  ASSERT_TRUE(second.written);
  EXPECT_GT(second.stored.version, first.stored.version);
  EXPECT_FALSE(values().removeIfVersion(key, first.stored.version).written);
  EXPECT_EQ((*values().getVersioned(key).value)["whole"]["buyPrice"], "101,50");
  EXPECT_TRUE(values().removeIfVersion(key, second.stored.version).written);
  EXPECT_FALSE(values().getVersioned(key).value);
  values().put(key, {{"whole", {{"buyPrice", "100,00"}}}});
  EXPECT_GT(values().getVersioned(key).version, second.stored.version);
  EXPECT_TRUE(values().remove(key));
  EXPECT_FALSE(values().remove(key));
}

INSTANTIATE_TEST_SUITE_P(BothStorages, StorageContract, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& each) { return std::string(each.param); });

// --- What only a shared server has to hold to ---------------------------------------------------

TEST(SharedServer, ShiftsSavedAtOnceFromEightConnectionsAreAllKept) {
  ScratchDatabase scratch;
  PostgresStorage first(programSettings(scratch.name()), {"Merkez Tesis", "ofis"});
  const auto& shift = savedShift();
  std::vector<std::thread> savers;
  std::atomic<int> failures{0};
  for (int computer = 0; computer < 8; ++computer) {
    savers.emplace_back([&, computer] {
      try {
        PostgresStorage storage(programSettings(scratch.name()), {"Merkez Tesis", "pc-" + std::to_string(computer)});
        for (int n = 0; n < 25; ++n) {
          storage.addRecord(idOf(computer * 100 + n), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
        }
      } catch (const DatabaseError& error) {
        ADD_FAILURE() << error.what();
        ++failures;
      }
    });
  }
  for (auto& saver : savers) saver.join();
  EXPECT_EQ(failures.load(), 0);
  const auto listed = first.recordsBetween("2026-11-01", "2026-11-30");
  std::set<std::string> ids;
  for (const auto& record : listed) ids.insert(record.id);
  EXPECT_EQ(listed.size(), 200u);
  EXPECT_EQ(ids.size(), 200u);
}

TEST(SharedServer, TwoProgramsCreatingTheTablesAtOnceBothStart) {
  ScratchDatabase scratch;
  const auto settings = programSettings(scratch.name());
  std::vector<pid_t> children;
  for (int program = 0; program < 2; ++program) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 0;
      try {
        PostgresStorage storage(settings, {"Merkez Tesis", "pc-" + std::to_string(program)});
        storage.addRecord(idOf(program + 1), "2026-11-02", "Gündüz", savedShift()["summary"], savedShift()["payload"]);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "program %d: %s\n", program, error.what());
        status = 1;
      }
      std::fflush(stderr);
      ::_exit(status);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a program failed to start on the new database";
  }
  PostgresStorage after(settings, {"Merkez Tesis", "ofis"});
  EXPECT_EQ(after.recordsBetween("2026-11-01", "2026-11-30").size(), 2u);
  PostgresConnection check(settings);
  EXPECT_EQ(check.exec("SELECT count(*) FROM verimora_schema", {}, "schema").integer(0, 0), 1);
}

TEST(SharedServer, EveryRecordNamesItsPlantAndComputerAndListingsKeepToThePlant) {
  ScratchDatabase scratch;
  const auto settings = programSettings(scratch.name());
  PostgresStorage merkez(settings, {"Merkez Tesis", "ofis-1"});
  PostgresStorage ikinci(settings, {"İkinci Tesis", "saha-2"});
  const auto& shift = savedShift();
  merkez.addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
  ikinci.addRecord(idOf(2), "2026-11-02", "Akşam", shift["summary"], shift["payload"]);
  ikinci.addRecord(idOf(3), "2025-03-04", "Akşam", shift["summary"], shift["payload"]);

  ASSERT_EQ(merkez.recordsBetween("2026-11-01", "2026-11-30").size(), 1u);
  EXPECT_EQ(merkez.recordsBetween("2026-11-01", "2026-11-30")[0].id, idOf(1));
  EXPECT_EQ(merkez.recordsBetween("2026-11-01", "2026-11-30")[0].plant, "Merkez Tesis");
  EXPECT_EQ(merkez.recordYears(), (std::vector<int>{2026}));
  const auto all = merkez.recordsBetween("2026-11-01", "2026-11-30", PlantScope::AllPlants);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].plant, "İkinci Tesis");
  EXPECT_EQ(merkez.recordYears(PlantScope::AllPlants), (std::vector<int>{2025, 2026}));
  EXPECT_EQ(merkez.recordsBetween("2026-11-01", "2026-11-30").size(), 1u) << "one reading of all leaves the next alone";

  PostgresConnection raw(settings);
  const auto rows = raw.exec("SELECT plant, computer FROM verimora_records WHERE id = $1", {idOf(2)}, "check");
  ASSERT_EQ(rows.count(), 1);
  EXPECT_EQ(rows.text(0, 0), "İkinci Tesis");
  EXPECT_EQ(rows.text(0, 1), "saha-2");
}

// The record commands read this plant's records unless asked for every plant's, and then say whose
// each is; the year of every plant comes with each plant's, plants in Turkish order.
TEST(SharedServer, RecordCommandsReadThisPlantOrEveryPlant) {
  ScratchDatabase scratch;
  const auto settings = programSettings(scratch.name());
  PostgresStorage merkez(settings, {"Merkez Tesis", "ofis-1"});
  PostgresStorage ikinci(settings, {"İkinci Tesis", "saha-2"});
  PostgresStorage corlu(settings, {"Çorlu", "saha-3"});
  const auto& shift = savedShift();
  merkez.addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
  ikinci.addRecord(idOf(2), "2026-11-02", "Akşam", shift["summary"], shift["payload"]);
  ikinci.addRecord(idOf(3), "2026-11-20", "Gece", shift["summary"], shift["payload"]);
  corlu.addRecord(idOf(4), "2024-05-06", "Gündüz", shift["summary"], shift["payload"]);
  HostCommandTable table;
  addRecordCommands(table, &merkez);
  const auto answer = [&](const char* name, const json& args) {
    const auto reply = table.dispatch(name, args);
    EXPECT_TRUE(reply.ok()) << name << ": " << reply.error();
    return reply.ok() ? reply.result() : json();
  };
  const auto everyPlant = [](json args) {
    args["plants"] = "all";
    return args;
  };

  const json november = {{"from", "2026-11-01"}, {"to", "2026-11-30"}};
  const auto own = answer("records_list", november);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0]["plant"], "Merkez Tesis");
  const auto listed = answer("records_list", everyPlant(november));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[1]["plant"], "İkinci Tesis");
  const auto month = answer("records_month", everyPlant({{"year", 2026}, {"month", 11}}));
  EXPECT_EQ(month["records"].size(), 3u);
  EXPECT_EQ(month["totals"]["shifts"], 3);
  EXPECT_EQ(month["totals"]["workedDays"], 2);
  EXPECT_EQ(answer("records_month", {{"year", 2026}, {"month", 11}})["totals"]["shifts"], 1);
  EXPECT_EQ(answer("records_month_totals", {{"year", 2026}, {"month", 11}})["shifts"], 1);
  EXPECT_EQ(answer("records_month_totals", everyPlant({{"year", 2026}}))[10]["shifts"], 3);
  EXPECT_EQ(answer("records_years", json::object()), (json{2026}));
  EXPECT_EQ(answer("records_years", everyPlant(json::object())), (json{2024, 2026}));
  EXPECT_EQ(answer("records_plants", json::object()), (json{"Çorlu", "İkinci Tesis", "Merkez Tesis"}));

  // Each plant's months add up to the months of all of them.
  const auto year = answer("records_year_plants", {{"year", 2026}});
  ASSERT_EQ(year["plants"].size(), 2u) << "a plant with nothing that year has no row";
  EXPECT_EQ(year["plants"][0]["plant"], "İkinci Tesis");
  EXPECT_EQ(year["plants"][0]["months"][10]["shifts"], 2);
  EXPECT_EQ(year["plants"][1]["plant"], "Merkez Tesis");
  EXPECT_EQ(year["plants"][1]["months"][10]["shifts"], 1);
  const auto& whole = year["months"][10];
  const auto& single = year["plants"][1]["months"][10];
  EXPECT_EQ(whole["shifts"], 3);
  EXPECT_EQ(whole["workedDays"], 2) << "two plants working one day make one worked day";
  EXPECT_EQ(whole, answer("records_month_totals", everyPlant({{"year", 2026}}))[10]);
  for (const char* amount : {"inputKg", "purchase", "profit", "yieldGap"}) {
    DecimalSum thrice;
    for (int n = 0; n < 3; ++n) thrice.add(single[amount].get<std::string>());
    EXPECT_EQ(whole[amount], thrice.text()) << amount;
  }

  const auto refused = table.dispatch("records_list", {{"from", "2026-11-01"}, {"to", "2026-11-30"}, {"plants", "x"}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Tesisler (\"plants\") yalnızca \"all\" olabilir");
}

// Keeps every program off `database` and closes the connections it has, as an outage would;
// lifted when the value goes.
class Outage {
 public:
  explicit Outage(std::string database) : database_(std::move(database)) {
    const auto admin = superuser();
    admin->exec("ALTER DATABASE " + database_ + " ALLOW_CONNECTIONS false", {}, "outage");
    admin->exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1", {database_}, "outage");
  }
  ~Outage() { end(); }
  Outage(const Outage&) = delete;
  Outage& operator=(const Outage&) = delete;
  void end() {
    if (std::exchange(ended_, true)) return;
    superuser()->exec("ALTER DATABASE " + database_ + " ALLOW_CONNECTIONS true", {}, "outage");
  }

 private:
  std::string database_;
  bool ended_ = false;
};

std::string thrownBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "nothing thrown";
}

TEST(SharedServer, ShiftsSavedWhileTheServerIsAwayWaitHereAndArriveOnceInSavingOrder) {
  ScratchDatabase scratch;
  const auto settings = programSettings(scratch.name());
  PostgresStorage server(settings, {"Merkez Tesis", "saha-1"});
  const auto folder = fs::path(::testing::TempDir()) / ("outbox-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  auto outboxFile = Database::open(folder / "outbox.db");
  OutboxRecordStorage records(server, *outboxFile.database);
  const auto& shift = savedShift();
  const auto save = [&](int n) {
    return records.addRecord(idOf(n), "2026-11-12", "Gece", shift["summary"], shift["payload"]);
  };

  EXPECT_FALSE(save(1).waiting);
  Outage outage(scratch.name());
  EXPECT_TRUE(save(2).waiting);
  EXPECT_TRUE(save(3).waiting);
  EXPECT_EQ(records.waitingCount(), 2u);

  // While away a listing holds only the waiting shifts, marked, and says why.
  const auto away = records.recordsBetween("2026-11-01", "2026-11-30");
  ASSERT_EQ(away.size(), 2u);
  EXPECT_TRUE(away[0].waiting && away[1].waiting);
  EXPECT_EQ(away[0].id, idOf(2));
  EXPECT_EQ(away[0].plant, "Merkez Tesis") << "a waiting shift is this plant's";
  ASSERT_TRUE(records.listingShortfall().has_value());
  EXPECT_TRUE(records.findRecord(idOf(3))->waiting);
  EXPECT_EQ(records.recordYears(), (std::vector<int>{2026}));
  // Changes to what the server holds need it; a waiting shift is this computer's alone.
  EXPECT_NE(thrownBy([&] { records.removeRecord(idOf(1)); }).find("Silme, sunucuya yeniden ulaşıldığında yapılabilir."),
            std::string::npos);
  EXPECT_NE(thrownBy([&] {
              records.correctRecordPurchase(idOf(1), json::object(), shift["summary"]);
            }).find("Kayıt düzeltilemedi"),
            std::string::npos);
  EXPECT_TRUE(save(4).waiting);
  EXPECT_TRUE(records.removeRecord(idOf(4)));
  EXPECT_EQ(records.waitingCount(), 2u);

  outage.end();
  // An earlier send went through without being taken off here: sending again adds nothing.
  ASSERT_TRUE(server.importRecord(*outboxFile.database->findRecord(idOf(2))));
  // A new save goes after the waiting ones, which it sends first.
  EXPECT_FALSE(save(5).waiting);
  EXPECT_EQ(records.waitingCount(), 0u);
  EXPECT_EQ(records.sendWaiting().sent, 0u);

  PostgresConnection raw(settings);
  const auto rows = raw.exec("SELECT id FROM verimora_records ORDER BY saved_order", {}, "check");
  std::vector<std::string> ids;
  for (int row = 0; row < rows.count(); ++row) ids.emplace_back(rows.text(row, 0));
  EXPECT_EQ(ids, (std::vector<std::string>{idOf(1), idOf(2), idOf(3), idOf(5)}));
  const auto listed = records.recordsBetween("2026-11-01", "2026-11-30");
  EXPECT_FALSE(records.listingShortfall().has_value());
  ASSERT_EQ(listed.size(), 4u);
  for (const auto& record : listed) EXPECT_FALSE(record.waiting) << record.id;
  EXPECT_EQ(records.recordsBetween("2026-11-01", "2026-11-30", PlantScope::AllPlants).size(), 4u);
  fs::remove_all(folder);
}

TEST(SharedServer, AConnectionThatCannotBeMadeSaysPreciselyWhy) {
  const auto& server = testServer();
  const auto problem = [](PostgresSettings settings) -> std::string {
    settings.connectTimeout = std::chrono::seconds(3);
    try {
      PostgresConnection connection(settings);
    } catch (const DatabaseError& error) {
      return error.what();
    }
    return "connected";
  };
  auto good = programSettings("verimora");
  EXPECT_EQ(problem(good), "connected");

  auto wrongPassword = good;
  wrongPassword.password = "yanlış";
  EXPECT_EQ(problem(wrongPassword), "Kullanıcı adı veya parola yanlış (verimora)");

  auto noPassword = good;
  noPassword.password.clear();
  EXPECT_EQ(problem(noPassword), "Paylaşılan sunucunun parolası girilmedi: Ayarlar → Veri Konumu'nda parolayı girin");

  auto noDatabase = good;
  noDatabase.database = "olmayan_veritabani";
  EXPECT_EQ(problem(noDatabase), "Sunucuda \"olmayan_veritabani\" adlı veritabanı yok");

  auto plain = good;
  plain.tls = PostgresTls::Disabled;
  plain.caFile.clear();
  EXPECT_EQ(problem(plain), "Şifreli bağlantı kurulamadı: sunucu 127.0.0.1:" + std::to_string(good.port) +
                                " bu bağlantıyı şifresiz istiyor ya da reddediyor");

  auto otherAuthority = good;
  otherAuthority.caFile = server.value("otherCaFile", "");
  EXPECT_EQ(problem(otherAuthority),
            "Sunucunun sertifikası doğrulanamadı: sertifika verilen CA dosyasıyla veya sunucu adıyla eşleşmiyor");

  auto wrongName = good;
  wrongName.host = "localhost";  // the certificate names 127.0.0.1 and localhost, so this one connects
  EXPECT_EQ(problem(wrongName), "connected");

  auto closedPort = good;
  closedPort.port = 1;
  EXPECT_EQ(problem(closedPort), "Sunucuya ulaşılamadı: 127.0.0.1:1 bağlantıyı kabul etmiyor");
  // Whatever went wrong, the password never shows.
  for (const auto& settings : {wrongPassword, noDatabase, plain, otherAuthority, closedPort}) {
    EXPECT_EQ(problem(settings).find(good.password), std::string::npos);
  }
}

TEST(SharedServer, TheCertificateRoleSignsInWithItsClientCertificateOnly) {
  const auto& server = testServer();
  const auto problem = [](PostgresSettings settings) -> std::string {
    settings.connectTimeout = std::chrono::seconds(3);
    try {
      PostgresConnection connection(settings);
      return "connected as " + std::string(connection.exec("SELECT current_user", {}, "who").text(0, 0));
    } catch (const DatabaseError& error) {
      return error.what();
    }
  };
  auto certified = programSettings("verimora");
  certified.user = server.value("certUser", "verimora_cert");
  certified.password.clear();
  certified.clientCertFile = server.value("clientCert", "");
  certified.clientKeyFile = server.value("clientKey", "");
  EXPECT_EQ(problem(certified), "connected as verimora_cert");
  // The password role is not asked for a certificate now that the server can check one.
  EXPECT_EQ(problem(programSettings("verimora")), "connected as verimora");

  const auto scratch = fs::temp_directory_path() / ("verimora-client-files-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  const auto openKey = scratch / "open.key";
  fs::copy_file(certified.clientKeyFile, openKey, fs::copy_options::overwrite_existing);
  fs::permissions(openKey,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  const auto notACertificate = scratch / "not-a-certificate.crt";
  std::ofstream(notACertificate) << "Bu bir sertifika değil\n";
  const std::string missing = (scratch / "yok.crt").string();

  struct Case {
    const char* name;
    std::string cert;
    std::string key;
    std::string problem;
  };
  const std::string cert = certified.clientCertFile;
  const std::string key = certified.clientKeyFile;
  const std::vector<Case> cases = {
      {"no certificate", "", "",
       "Sunucu bu kullanıcı için istemci sertifikası istiyor: Veri Konumu'nda sertifika ve anahtar dosyasını girin"},
      {"the other authority's certificate", server.value("strangerCert", ""), server.value("strangerKey", ""),
       "Sunucu istemci sertifikasını kabul etmedi: sertifikayı sunucunun güvendiği bir CA imzalamamış"},
      {"another role's certificate", server.value("otherUserCert", ""), server.value("otherUserKey", ""),
       "Sunucu istemci sertifikasını kabul etmedi: sertifika \"verimora_cert\" kullanıcısına ait değil"},
      {"a missing certificate file", missing, key, "İstemci sertifikası dosyası bulunamadı: " + missing},
      {"a missing key file", cert, missing, "İstemci sertifikasının anahtar dosyası bulunamadı: " + missing},
      {"a key without its certificate", "", key,
       "İstemci sertifikasıyla girişte sertifika dosyası ile anahtar dosyası birlikte gerekli"},
      {"a folder for the certificate", scratch.string(), key,
       "İstemci sertifikası dosyası okunamadı: " + scratch.string()},
      {"a file holding no certificate", notACertificate.string(), key,
       "İstemci sertifikası dosyası okunamadı: " + notACertificate.string()},
      {"a key others can read", cert, openKey.string(),
       "İstemci sertifikasının anahtar dosyasını başkaları da okuyabiliyor; yalnızca sahibi okuyabilmeli (chmod "
       "600): " +
           openKey.string()},
      {"a key of another certificate", cert, server.value("strangerKey", ""),
       "İstemci sertifikası ile anahtar dosyası birbirine ait değil"},
  };
  for (const auto& each : cases) {
    auto settings = certified;
    settings.clientCertFile = each.cert;
    settings.clientKeyFile = each.key;
    EXPECT_EQ(problem(settings), each.problem) << each.name;
  }
  fs::remove_all(scratch);
}

// The server process of `database` that waits for the test's advisory lock, other than `besides`;
// 0 when none comes within a minute. `watcher` must be outside a transaction, which would see the
// server's activity as it was at the transaction's start.
int lockWaiter(const PostgresConnection& watcher, const std::string& database, int besides) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < until) {
    const auto rows = watcher.exec(
        "SELECT pid FROM pg_stat_activity WHERE datname = $1 AND wait_event_type = 'Lock' "
        "AND wait_event = 'advisory' AND pid <> $2::integer AND pid <> pg_backend_pid()",
        {database, std::to_string(besides)}, "waiting saves");
    if (rows.count() > 0) return static_cast<int>(rows.integer(0, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between two looks at the condition
  }
  return 0;
}

TEST(SharedServer, ASaveWhoseServerProcessEndsHalfWayIsMadeAgainOnceOrRefusedWithNothingWritten) {
  ScratchDatabase scratch;
  const auto settings = programSettings(scratch.name());
  PostgresStorage saver(settings, {"Merkez Tesis", "ofis"});
  const auto& shift = savedShift();
  saver.addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
  PostgresConnection test(settings);
  PostgresConnection watcher(settings);
  // A save's row is written, then the save waits for a lock the test holds: half-way, its
  // transaction open, until the test ends its server process.
  test.exec(
      "CREATE FUNCTION wait_for_the_test() RETURNS trigger LANGUAGE plpgsql AS "
      "$$ BEGIN PERFORM pg_advisory_xact_lock(4242); RETURN NEW; END $$",
      {}, "trigger");
  test.exec(
      "CREATE TRIGGER wait_for_the_test AFTER INSERT ON verimora_records FOR EACH ROW "
      "EXECUTE FUNCTION wait_for_the_test()",
      {}, "trigger");
  const auto count = [&](int n) {
    return test.exec("SELECT count(*) FROM verimora_records WHERE id = $1", {idOf(n)}, "count").integer(0, 0);
  };
  const auto endProcess = [&](int pid) {
    const auto ended = watcher.exec("SELECT pg_terminate_backend($1::integer)", {std::to_string(pid)}, "terminate");
    EXPECT_EQ(ended.text(0, 0), "t") << "the server did not end process " << pid;
  };
  // Ends the save's server process `times` times, then lets it go on; what the save answered.
  const auto saveEndedHalfWay = [&](int n, int times) {
    test.exec("BEGIN", {}, "lock");
    test.exec("SELECT pg_advisory_xact_lock(4242)", {}, "lock");
    std::string answer;
    std::thread saving([&] {
      try {
        saver.addRecord(idOf(n), "2026-11-03", "Akşam", shift["summary"], shift["payload"]);
        answer = "saved";
      } catch (const DatabaseError& error) {
        answer = error.what();
      }
    });
    int ended = 0;
    for (int time = 0; time < times; ++time) {
      const int waiting = lockWaiter(watcher, scratch.name(), ended);
      EXPECT_NE(waiting, 0) << "the save never waited for the lock (round " << time + 1 << ")";
      if (waiting == 0) break;
      endProcess(waiting);
      ended = waiting;
    }
    if (times == 1) {
      // Made again on a new connection, it waits once more; nothing of the ended try is there.
      EXPECT_NE(lockWaiter(watcher, scratch.name(), ended), 0) << "the save was not made again";
    }
    test.exec("COMMIT", {}, "lock");
    saving.join();
    return answer;
  };

  EXPECT_EQ(saveEndedHalfWay(2, 2), "Kayıt saklanamadı: sunucuyla bağlantı iki kez koptu; hiçbir şey yazılmadı");
  EXPECT_EQ(count(2), 0);
  EXPECT_FALSE(saver.findRecord(idOf(2)));

  EXPECT_EQ(saveEndedHalfWay(3, 1), "saved");
  EXPECT_EQ(count(3), 1);
  EXPECT_EQ(saver.findRecord(idOf(3))->shift, "Akşam");
  EXPECT_EQ(saver.recordsBetween("2026-11-01", "2026-11-30").size(), 2u);
}

}  // namespace
}  // namespace verimora

namespace verimora {
namespace {

TEST(SharedServerAddress, IsReadIntoSettingsAndNeverCarriesAPassword) {
  const auto read = parsePostgresAddress(
      "postgresql://fabrika%20m%C3%BCd%C3%BCr%C3%BC@db.ornek.com.tr:6432/verimora_uretim?sslmode=verify-full&"
      "sslrootcert=/etc/ssl/%C5%9Firket-ca.crt");
  EXPECT_EQ(read.user, "fabrika müdürü");
  EXPECT_EQ(read.host, "db.ornek.com.tr");
  EXPECT_EQ(read.port, 6432);
  EXPECT_EQ(read.database, "verimora_uretim");
  EXPECT_EQ(read.tls, PostgresTls::VerifyFull);
  EXPECT_EQ(read.caFile, "/etc/ssl/şirket-ca.crt");
  EXPECT_TRUE(read.password.empty());
  const auto plain = parsePostgresAddress("postgres://verimora@[::1]/verimora");
  EXPECT_EQ(plain.host, "::1");
  EXPECT_EQ(plain.port, 5432);
  EXPECT_EQ(plain.tls, PostgresTls::Required);

  const std::string noPassword =
      "Parola sunucu adresine yazılmaz: PGPASSWORD ortam değişkenini ya da --password-file dosyasını kullanın";
  for (const auto& [address, reason] : std::vector<std::pair<std::string, std::string>>{
           {"postgresql://verimora:gizli@127.0.0.1/verimora", noPassword},
           {"postgresql://verimora@127.0.0.1/verimora?password=gizli", noPassword},
           {"mysql://verimora@127.0.0.1/verimora", "Sunucu adresi postgresql:// ile başlamalı"},
           {"postgresql://verimora@127.0.0.1",
            "Sunucu adresinde veritabanı adı yok (postgresql://KULLANICI@SUNUCU:PORT/VERİTABANI)"},
           {"postgresql://127.0.0.1/verimora", "Sunucu adresinde kullanıcı adı yok"},
           {"postgresql://verimora@127.0.0.1:99999/verimora", "Sunucu adresindeki bağlantı noktası geçersiz: 99999"},
           {"postgresql://verimora@127.0.0.1/verimora?sslmode=prefer",
            "sslmode require, verify-full veya disable olmalı: prefer"},
           {"postgresql://verimora@127.0.0.1/verimora?sslmode=verify-full",
            "sslmode=verify-full için CA dosyası gerekli (sslrootcert=…)"},
       }) {
    try {
      parsePostgresAddress(address);
      ADD_FAILURE() << address << " was taken";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), reason) << address;
    }
  }
}

TEST(SharedServerAddress, APasswordFileMustBeTheUsersAlone) {
  const auto file = fs::temp_directory_path() / ("verimora-password-" + std::to_string(::getpid()));
  std::ofstream(file) << "çok gizli\n";
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readPasswordFile(file), "çok gizli");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_THROW(readPasswordFile(file), std::invalid_argument);
  fs::remove(file);
  EXPECT_THROW(readPasswordFile(file), std::invalid_argument);
}

}  // namespace
}  // namespace verimora

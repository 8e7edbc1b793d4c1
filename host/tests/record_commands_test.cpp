#include "core/record_commands.hpp"

#include "core/database.hpp"
#include "core/host_commands.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFirstId = "3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7b";
constexpr const char* kSecondId = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
constexpr const char* kThirdId = "00000000-1111-4222-8333-444455556666";
constexpr const char* kFourthId = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

json shift(const char* id, const char* date, const char* shiftName, json summary, json payload) {
  return {{"id", id},
          {"date", date},
          {"shift", shiftName},
          {"summary", std::move(summary)},
          {"payload", std::move(payload)}};
}

// Runs one statement straight on the file, bypassing Database; the first column of the first row.
std::string rawQuery(const fs::path& database, const char* sql) {
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  SqliteHandle handle(raw);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  std::string first;
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
    first = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  return first;
}

class RecordCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("verimora-records-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(dir_);
    path_ = dir_ / "verimora.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A command table over a database opened now, as the programs build theirs.
  struct Opened {
    std::unique_ptr<Database> database;
    HostCommandTable table;
    bool recovered = false;
  };
  Opened open(DatabaseOptions options = {}) const {
    auto opened = Database::open(path_, std::move(options));
    Opened result{std::move(opened.database), {}, opened.report.recovered};
    result.table =
        makeHostCommands({.productPageUrl = "https://verimora.example/p", .database = result.database.get()});
    return result;
  }

  // Saves through the commands; a refusal fails the test.
  static json save(const HostCommandTable& table, const json& record) {
    const auto saved = table.dispatch("records_save", record);
    EXPECT_TRUE(saved.ok()) << saved.error();
    return saved.result();
  }

  fs::path dir_;
  fs::path path_;
};

TEST(RecordArgumentsTest, IdsDatesAndShiftsAreCheckedExactly) {
  EXPECT_TRUE(isRecordId(kFirstId));
  EXPECT_TRUE(isRecordId("3F2B8C1E-5D4A-4B6E-9F1A-2C3D4E5F6A7B"));
  for (const char* bad : {"", "3f2b8c1e5d4a4b6e9f1a2c3d4e5f6a7b", "3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7",
                          "3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7g", "3f2b8c1e_5d4a-4b6e-9f1a-2c3d4e5f6a7b"}) {
    EXPECT_FALSE(isRecordId(bad)) << bad;
  }
  const struct {
    const char* text;
    bool valid;
  } dates[] = {{"2025-10-01", true},   {"2024-02-29", true},
               {"2000-02-29", true},   {"2025-12-31", true},
               {"2025-02-29", false},  {"1900-02-29", false},
               {"2025-04-31", false},  {"2025-13-01", false},
               {"2025-00-10", false},  {"2025-10-00", false},
               {"2025-1-01", false},   {"01.10.2025", false},
               {"2025-10-01 ", false}, {"", false}};
  for (const auto& date : dates) EXPECT_EQ(isIsoDate(date.text), date.valid) << date.text;
  for (const char* name : {"Gündüz", "Akşam", "Gece", "Diğer"}) EXPECT_TRUE(isShift(name)) << name;
  for (const char* name : {"gündüz", "Sabah", "", "Gece "}) EXPECT_FALSE(isShift(name)) << name;
}

TEST_F(RecordCommandsTest, ASavedRecordRoundTripsExactlyAndSurvivesReopening) {
  const json summary = {{"customer", "Merkez Bayi"}, {"sales", "4862000.00"}, {"score", 96}};
  const json payload = {{"customer", "Merkez Bayi"},
                        {"amounts", {{"Kalçalı But", "284,5"}, {"Çorbalık", "47,40"}}},
                        {"result", {{"sales", "4862000.00"}, {"score", 96}}}};
  json saved;
  {
    auto opened = open();
    saved = save(opened.table, shift(kFirstId, "2026-11-11", "Akşam", summary, payload));
    ASSERT_EQ(saved.size(), 6u) << saved.dump();
    EXPECT_EQ(saved["id"], kFirstId);
    EXPECT_EQ(saved["date"], "2026-11-11");
    EXPECT_EQ(saved["shift"], "Akşam");
    EXPECT_EQ(saved["summary"], summary);
    EXPECT_EQ(saved["payload"], payload);
    EXPECT_TRUE(std::regex_match(saved["createdAt"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)")))
        << saved["createdAt"];
  }
  auto reopened = open();
  const auto got = reopened.table.dispatch("record_get", {{"id", kFirstId}});
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got.result(), saved);
  EXPECT_TRUE(reopened.table.dispatch("record_get", {{"id", kSecondId}}).result().is_null());

  const auto again =
      reopened.table.dispatch("records_save", shift(kFirstId, "2026-11-12", "Gece", json::object(), json::object()));
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "Kayıt saklanamadı: bu kimlikle bir kayıt zaten var");
  EXPECT_EQ(reopened.table.dispatch("record_get", {{"id", kFirstId}}).result(), saved);
}

TEST_F(RecordCommandsTest, ListingTakesAnInclusiveRangeInDateAndSavingOrderWithoutPayloads) {
  auto opened = open();
  // Saved out of date order; two shifts of one day keep the order they were saved in.
  for (const auto& record : {shift(kSecondId, "2026-11-12", "Gündüz", {{"n", 2}}, {{"big", "ikinci"}}),
                             shift(kFirstId, "2026-11-11", "Gece", {{"n", 1}}, {{"big", "birinci"}}),
                             shift(kThirdId, "2026-11-12", "Gündüz", {{"n", 3}}, {{"big", "üçüncü"}}),
                             shift(kFourthId, "2026-12-01", "Akşam", {{"n", 4}}, {{"big", "dördüncü"}})}) {
    save(opened.table, record);
  }
  const auto numbersBetween = [&](const char* from, const char* to) {
    const auto listed = opened.table.dispatch("records_list", {{"from", from}, {"to", to}});
    EXPECT_TRUE(listed.ok()) << listed.error();
    std::vector<int> numbers;
    for (const auto& record : listed.result()) numbers.push_back(record["summary"]["n"].get<int>());
    return numbers;
  };
  EXPECT_EQ(numbersBetween("2026-11-01", "2026-11-30"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(numbersBetween("2026-11-12", "2026-11-12"), (std::vector<int>{2, 3}));
  EXPECT_EQ(numbersBetween("2026-11-13", "2026-11-30"), (std::vector<int>{}));
  EXPECT_EQ(numbersBetween("2026-01-01", "2026-12-31"), (std::vector<int>{1, 2, 3, 4}));

  const auto listed = opened.table.dispatch("records_list", {{"from", "2026-11-11"}, {"to", "2026-11-11"}});
  ASSERT_TRUE(listed.ok()) << listed.error();
  const auto full = opened.table.dispatch("record_get", {{"id", kFirstId}}).result();
  json expected = full;
  expected.erase("payload");
  EXPECT_EQ(listed.result(), json::array({expected})) << "a listing is the full record less its payload";
}

TEST_F(RecordCommandsTest, YearsAreTheDistinctYearsHoldingARecordAscending) {
  auto opened = open();
  EXPECT_EQ(opened.table.dispatch("records_years", json::object()).result(), json::array());
  EXPECT_EQ(opened.table.dispatchMessage(R"({"name":"records_years"})").result(), json::array());
  for (const auto& record : {shift(kFirstId, "2026-01-01", "Gündüz", json::object(), json::object()),
                             shift(kSecondId, "2024-12-31", "Gece", json::object(), json::object()),
                             shift(kThirdId, "2026-12-31", "Akşam", json::object(), json::object()),
                             shift(kFourthId, "2025-06-15", "Diğer", json::object(), json::object())}) {
    save(opened.table, record);
  }
  const auto years = opened.table.dispatch("records_years", json::object());
  ASSERT_TRUE(years.ok()) << years.error();
  EXPECT_EQ(years.result(), json::array({2024, 2025, 2026}));
  EXPECT_TRUE(years.result()[0].is_number_integer());

  ASSERT_EQ(opened.table.dispatch("record_delete", {{"id", kFourthId}}).result(), true);
  EXPECT_EQ(opened.table.dispatch("records_years", json::object()).result(), json::array({2024, 2026}));
}

// The same file is read by the page's tests: the host and the page must add a year up alike.
TEST_F(RecordCommandsTest, MonthTotalsAreTheExactSumsOfTheYearsSummaries) {
  std::ifstream file(std::string(VERIMORA_TEST_DATA_DIR) + "/month_totals.json");
  ASSERT_TRUE(file) << "month_totals.json is missing";
  const auto fixture = json::parse(file);
  auto opened = open();
  int next = 0;
  for (const auto& record : fixture["records"]) {
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", ++next);
    save(opened.table, shift(id, record["date"].get<std::string>().c_str(), record["shift"].get<std::string>().c_str(),
                             record["summary"], json::object()));
  }
  const auto totals = opened.table.dispatch("records_month_totals", {{"year", fixture["year"]}});
  ASSERT_TRUE(totals.ok()) << totals.error();
  ASSERT_EQ(totals.result().size(), 12u);
  for (std::size_t month = 0; month < 12; ++month) {
    EXPECT_EQ(totals.result()[month], fixture["totals"][month]) << "month " << month + 1;
    const auto alone = opened.table.dispatch("records_month_totals", {{"year", fixture["year"]}, {"month", month + 1}});
    ASSERT_TRUE(alone.ok()) << alone.error();
    EXPECT_EQ(alone.result(), fixture["totals"][month]) << "month " << month + 1 << " alone";
  }

  const auto refused = [&](const json& args) {
    const auto reply = opened.table.dispatch("records_month_totals", args);
    EXPECT_FALSE(reply.ok()) << args.dump();
    return reply.error();
  };
  for (const json& args :
       {json::object(), json{{"year", "2026"}}, json{{"year", 0}}, json{{"year", 10000}}, json{{"year", 2026.5}}}) {
    EXPECT_EQ(refused(args), "Yıl (\"year\") 1 ile 9999 arasında bir tam sayı olmalı");
  }
  for (const json& month : {json(0), json(13), json("3"), json(nullptr)}) {
    EXPECT_EQ(refused({{"year", 2026}, {"month", month}}), "Ay (\"month\") 1 ile 12 arasında bir tam sayı olmalı");
  }
  // A summary that cannot be added up names its shift instead of giving a wrong total.
  save(opened.table, shift(kFirstId, "2026-05-04", "Gece", {{"inputKg", "12,5"}}, json::object()));
  EXPECT_EQ(refused({{"year", 2026}}), "Kayıtlı vardiyanın özetinde \"inputKg\" bir sayı değil (2026-05-04 Gece)");
}

TEST_F(RecordCommandsTest, ACorrectionAppendsToTheCorrectionsAndReplacesTheSummaryAlone) {
  const json firstCorrection = {{"price", "101,50"}, {"previousPrice", "103,00"}, {"at", "2026-11-12T08:00:00Z"}};
  const json secondCorrection = {{"price", "100,00"}, {"previousPrice", "101,50"}};
  const struct {
    const char* name;
    json payload;
    json afterFirst;   // the payload's corrections after the first correction
    json afterSecond;  // and after the second
  } cases[] = {
      {"no corrections yet",
       {{"price", "103,00"}, {"amounts", {1, 2, 3}}},
       {firstCorrection},
       {firstCorrection, secondCorrection}},
      {"earlier corrections kept",
       {{"price", "103,00"}, {"corrections", {{{"price", "104,00"}}}}},
       {{{"price", "104,00"}}, firstCorrection},
       {{{"price", "104,00"}}, firstCorrection, secondCorrection}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    json saved;
    {
      auto opened = open();
      saved = save(opened.table, shift(kFirstId, "2026-11-11", "Gündüz", {{"cost", "103,00"}}, c.payload));
      const auto corrected =
          opened.table.dispatch("record_correct_purchase",
                                {{"id", kFirstId}, {"correction", firstCorrection}, {"summary", {{"cost", "101,50"}}}});
      ASSERT_TRUE(corrected.ok()) << corrected.error();
      json expected = saved;
      expected["summary"] = {{"cost", "101,50"}};
      expected["payload"]["corrections"] = c.afterFirst;
      EXPECT_EQ(corrected.result(), expected);
      EXPECT_EQ(opened.table.dispatch("record_get", {{"id", kFirstId}}).result(), expected);
    }
    auto reopened = open();
    const auto corrected = reopened.table.dispatch(
        "record_correct_purchase",
        {{"id", kFirstId}, {"correction", secondCorrection}, {"summary", {{"cost", "100,00"}, {"düzeltildi", true}}}});
    ASSERT_TRUE(corrected.ok()) << corrected.error();
    json expected = saved;
    expected["summary"] = {{"cost", "100,00"}, {"düzeltildi", true}};
    expected["payload"]["corrections"] = c.afterSecond;
    EXPECT_EQ(corrected.result(), expected);
    EXPECT_EQ(reopened.table.dispatch("record_get", {{"id", kFirstId}}).result(), expected);
    EXPECT_EQ(reopened.table.dispatch("records_list", {{"from", "2026-11-11"}, {"to", "2026-11-11"}}).result(),
              json::array({{{"id", kFirstId},
                            {"date", "2026-11-11"},
                            {"shift", "Gündüz"},
                            {"createdAt", saved["createdAt"]},
                            {"summary", expected["summary"]}}}));
  }
}

TEST_F(RecordCommandsTest, ACorrectionThatCannotBeAppliedChangesNothing) {
  auto opened = open();
  const auto saved = save(opened.table, shift(kFirstId, "2026-11-11", "Gündüz", {{"cost", "103,00"}},
                                              {{"price", "103,00"}, {"corrections", {{"price", "104,00"}}}}));
  const json args = {{"correction", {{"price", "101,50"}}}, {"summary", {{"cost", "101,50"}}}};

  json missing = args;
  missing["id"] = kSecondId;
  const auto notFound = opened.table.dispatch("record_correct_purchase", missing);
  EXPECT_FALSE(notFound.ok());
  EXPECT_EQ(notFound.error(), "Kayıt bulunamadı; silinmiş olabilir");
  EXPECT_TRUE(opened.table.dispatch("record_get", {{"id", kSecondId}}).result().is_null()) << "nothing was made";

  json present = args;
  present["id"] = kFirstId;
  const auto notAnArray = opened.table.dispatch("record_correct_purchase", present);
  EXPECT_FALSE(notAnArray.ok());
  EXPECT_EQ(notAnArray.error(), "Kayıt düzeltilemedi: kayıttaki düzeltmeler (\"corrections\") bir dizi değil");
  EXPECT_EQ(opened.table.dispatch("record_get", {{"id", kFirstId}}).result(), saved);

  ASSERT_EQ(opened.table.dispatch("record_delete", {{"id", kFirstId}}).result(), true);
  const auto deleted = opened.table.dispatch("record_correct_purchase", present);
  EXPECT_EQ(deleted.error(), "Kayıt bulunamadı; silinmiş olabilir");
}

TEST_F(RecordCommandsTest, DeleteRemovesOnlyThatRecordAndSaysWhetherItWasThere) {
  auto opened = open();
  save(opened.table, shift(kFirstId, "2026-11-11", "Gündüz", {{"n", 1}}, json::object()));
  const auto kept = save(opened.table, shift(kSecondId, "2026-11-11", "Gece", {{"n", 2}}, json::object()));

  const auto removed = opened.table.dispatch("record_delete", {{"id", kFirstId}});
  ASSERT_TRUE(removed.ok()) << removed.error();
  EXPECT_EQ(removed.result(), true);
  EXPECT_EQ(opened.table.dispatch("record_delete", {{"id", kFirstId}}).result(), false);
  EXPECT_EQ(opened.table.dispatch("record_delete", {{"id", kThirdId}}).result(), false);
  EXPECT_TRUE(opened.table.dispatch("record_get", {{"id", kFirstId}}).result().is_null());
  EXPECT_EQ(opened.table.dispatch("record_get", {{"id", kSecondId}}).result(), kept);
  const auto listed = opened.table.dispatch("records_list", {{"from", "2026-11-11"}, {"to", "2026-11-11"}});
  ASSERT_EQ(listed.result().size(), 1u);
  EXPECT_EQ(listed.result()[0]["id"], kSecondId);
  // The same id may be saved again once its record is gone.
  save(opened.table, shift(kFirstId, "2026-11-12", "Akşam", {{"n", 3}}, json::object()));
}

TEST_F(RecordCommandsTest, MalformedArgumentsAreRefusedWithTheirReasonAndChangeNothing) {
  auto opened = open();
  const json good = shift(kFirstId, "2026-11-11", "Gündüz", json::object(), json::object());
  const json goodCorrection = {{"id", kFirstId}, {"correction", json::object()}, {"summary", json::object()}};
  const json gone = json(json::value_t::discarded);
  const auto with = [&](const json& base, const char* field, json value) {
    json args = base;
    if (value.is_discarded()) {
      args.erase(field);
    } else {
      args[field] = std::move(value);
    }
    return args;
  };
  const struct {
    const char* command;
    json args;
    const char* error;
  } cases[] = {
      {"records_save", json::array(), "Komutun bağımsız değişkenleri bir nesne olmalı"},
      {"records_save", with(good, "id", gone), "Kayıt kimliği (\"id\") eksik"},
      {"records_save", with(good, "id", "kayıt-1"), "Kayıt kimliği (\"id\") bir UUID olmalı"},
      {"records_save", with(good, "id", 7), "Kayıt kimliği (\"id\") bir UUID olmalı"},
      {"records_save", with(good, "date", gone), "Tarih (\"date\") eksik"},
      {"records_save", with(good, "date", "2026-02-30"), "Tarih (\"date\") yyyy-aa-gg biçiminde gerçek bir gün olmalı"},
      {"records_save", with(good, "date", "11.11.2026"), "Tarih (\"date\") yyyy-aa-gg biçiminde gerçek bir gün olmalı"},
      {"records_save", with(good, "shift", gone), "Vardiya (\"shift\") eksik"},
      {"records_save", with(good, "shift", "Sabah"), "Vardiya (\"shift\") Gündüz, Akşam, Gece veya Diğer olmalı"},
      {"records_save", with(good, "summary", gone), "Kayıt özeti (\"summary\") eksik"},
      {"records_save", with(good, "summary", json::array()), "Kayıt özeti (\"summary\") bir nesne olmalı"},
      {"records_save", with(good, "summary", nullptr), "Kayıt özeti (\"summary\") bir nesne olmalı"},
      {"records_save", with(good, "payload", gone), "Kayıt içeriği (\"payload\") eksik"},
      {"records_save", with(good, "payload", "metin"), "Kayıt içeriği (\"payload\") bir nesne olmalı"},
      {"records_list",
       {{"from", "2026-11-30"}, {"to", "2026-11-01"}},
       "Bitiş tarihi (\"to\") başlangıçtan (\"from\") önce olamaz"},
      {"records_list", {{"from", "2026-11-01"}}, "Tarih (\"to\") eksik"},
      {"records_list",
       {{"from", "2026-11"}, {"to", "2026-11-30"}},
       "Tarih (\"from\") yyyy-aa-gg biçiminde gerçek bir gün olmalı"},
      {"records_years", json::array(), "Komutun bağımsız değişkenleri bir nesne olmalı"},
      {"record_get", {{"id", "'; DROP TABLE records; --"}}, "Kayıt kimliği (\"id\") bir UUID olmalı"},
      {"record_correct_purchase", with(goodCorrection, "id", gone), "Kayıt kimliği (\"id\") eksik"},
      {"record_correct_purchase", with(goodCorrection, "correction", gone), "Düzeltme (\"correction\") eksik"},
      {"record_correct_purchase", with(goodCorrection, "correction", json::array({1})),
       "Düzeltme (\"correction\") bir nesne olmalı"},
      {"record_correct_purchase", with(goodCorrection, "summary", gone), "Kayıt özeti (\"summary\") eksik"},
      {"record_correct_purchase", with(goodCorrection, "summary", "özet"),
       "Kayıt özeti (\"summary\") bir nesne olmalı"},
      {"record_delete", json::object(), "Kayıt kimliği (\"id\") eksik"},
      {"record_update", {{"id", kFirstId}, {"payload", json::object()}}, "Bilinmeyen komut: \"record_update\""},
  };
  for (const auto& c : cases) {
    const auto reply = opened.table.dispatch(c.command, c.args);
    EXPECT_FALSE(reply.ok()) << c.command << " " << c.args.dump();
    EXPECT_EQ(reply.error(), c.error) << c.command << " " << c.args.dump();
  }
  EXPECT_EQ(opened.table.dispatch("records_list", {{"from", "0001-01-01"}, {"to", "9999-12-31"}}).result(),
            json::array());

  HostCommandTable withoutDatabase = makeHostCommands({.productPageUrl = "https://verimora.example/p"});
  for (const char* name :
       {"records_save", "record_get", "records_list", "records_years", "record_correct_purchase", "record_delete"}) {
    EXPECT_EQ(withoutDatabase.dispatch(name, good).error(), "Veri deposu açık değil") << name;
  }
}

// Forks a child that runs `work` and never returns to the test; waits for it
// and tells how it ended.
int runChild(const std::function<void()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    try {
      work();
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(2);  // work is meant to end the process itself
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

TEST_F(RecordCommandsTest, AKillDuringASaveLeavesTheWholeRecordOrNone) {
  const json summary = {{"cost", "103,00"}};
  // Large enough that SQLite writes part of the unfinished save to disk before the kill.
  const json large = {{"dolgu", std::string(3u * 1024u * 1024u, 'k')}};
  save(open().table, shift(kSecondId, "2026-11-10", "Gece", {{"önceki", true}}, json::object()));

  // Killed inside the save's transaction, just before it commits.
  const int killedDuring = runChild([&] {
    auto opened = open({.beforeCommit = [] { ::raise(SIGKILL); }});
    opened.table.dispatch("records_save", shift(kFirstId, "2026-11-11", "Gündüz", summary, large));
  });
  ASSERT_TRUE(WIFSIGNALED(killedDuring) && WTERMSIG(killedDuring) == SIGKILL)
      << "the child did not die inside its save, status " << killedDuring;
  EXPECT_GT(fs::file_size(fs::path(path_) += "-wal"), 1024u * 1024u) << "the kill cut short no real writing";
  {
    auto reopened = open();
    EXPECT_FALSE(reopened.recovered);
    EXPECT_EQ(rawQuery(path_, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(reopened.table.dispatch("record_get", {{"id", kFirstId}}).result().is_null());
    EXPECT_EQ(reopened.table.dispatch("records_years", json::object()).result(), json::array({2026}));
    EXPECT_EQ(reopened.table.dispatch("records_list", {{"from", "2026-11-01"}, {"to", "2026-11-30"}}).result().size(),
              1u)
        << "the earlier record is all that is listed";
  }

  // Killed right after the save returned.
  const int killedAfter = runChild([&] {
    auto opened = open();
    const auto saved = opened.table.dispatch("records_save", shift(kFirstId, "2026-11-11", "Gündüz", summary, large));
    if (saved.ok()) ::raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(killedAfter) && WTERMSIG(killedAfter) == SIGKILL)
      << "the child's save did not succeed, status " << killedAfter;
  auto reopened = open();
  EXPECT_FALSE(reopened.recovered);
  EXPECT_EQ(rawQuery(path_, "PRAGMA integrity_check"), "ok");
  const auto got = reopened.table.dispatch("record_get", {{"id", kFirstId}});
  ASSERT_TRUE(got.ok()) << got.error();
  ASSERT_FALSE(got.result().is_null()) << "a save that returned was lost";
  EXPECT_EQ(got.result()["summary"], summary);
  EXPECT_EQ(got.result()["payload"], large);
  EXPECT_EQ(got.result()["date"], "2026-11-11");
}

}  // namespace
}  // namespace verimora

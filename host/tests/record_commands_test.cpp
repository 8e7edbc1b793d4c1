/*
 * Drives the record commands through a HostCommandTable over a real SQLite file and compares their
 * replies, their refusal texts and what later commands read back. The fixture gives a test its own
 * folder, open() builds a database together with its table, and save() stores a record that must
 * be accepted. Closing one Opened and opening another on the same path shows what reached the
 * disk. Records the commands would refuse go in through Database::addRecord, or through raw SQL
 * once a first open() has made the schema. The last test forks writers and kills them to check
 * that a save is whole or absent.
 */
#include "records/record_commands.hpp"

#include "bridge/host_commands.hpp"
#include "platform/file_system.hpp"
#include "storage/database.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <unistd.h>
// The test of a save killed midway forks the writer.
#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#endif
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

// As text the five ids sort third, fifth, first, second, fourth. A listing that fell back on the
// id instead of the saving order would therefore come out differently from what the tests expect.
constexpr const char* kFirstId = "3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7b";
constexpr const char* kSecondId = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
constexpr const char* kThirdId = "00000000-1111-4222-8333-444455556666";
constexpr const char* kFourthId = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
constexpr const char* kFifthId = "12345678-9abc-4def-8123-456789abcdef";

// A shift exactly as the page saves it, shared with the page's tests.
const json& savedShift() {
  // Parsed once per process, on first use. The object is const, so a test that needs a variation
  // copies it and leaves the shared one as it was for the tests after it.
  static const json record = [] {
    std::ifstream file(std::string(VERIMORA_TEST_DATA_DIR) + "/saved_shift.json");
    return json::parse(file)["record"];
  }();
  return record;
}
const json& goodSummary() { return savedShift()["summary"]; }
const json& goodPayload() { return savedShift()["payload"]; }

// The saved shift's summary with one member changed; tells records apart in a listing.
json summaryWith(const char* name, json value) {
  // Changes a copy. A nullptr value stores a JSON null under the name, which is not the same as
  // erasing the member; tests that need it absent call erase themselves.
  json summary = goodSummary();
  summary[name] = std::move(value);
  return summary;
}

// Builds the arguments of records_save. The nested pairs become a JSON object because each inner
// list holds two values and starts with a string.
json shift(const char* id, const char* date, const char* shiftName, json summary, json payload) {
  return {{"id", id},
          {"date", date},
          {"shift", shiftName},
          {"summary", std::move(summary)},
          {"payload", std::move(payload)}};
}

// Runs one statement straight on the file, bypassing Database; the first column of the first row.
std::string rawQuery(const fs::path& database, const char* sql) {
  // Opened read-only, so the check itself cannot change the file it looks at.
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open_v2(platform::utf8Path(database).c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // SQLite can hand back a handle even when opening fails, so the owner takes it straight after
  // the call. It outlives the statement, which is finalized before the function returns.
  SqliteHandle handle(raw);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  std::string first;
  // An SQL NULL comes back as a null pointer, which must not reach std::string. Both no row and a
  // NULL therefore give an empty string.
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
    first = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  return first;
}

// Writes one statement straight into the file, as another tool would.
void rawExecute(const fs::path& database, const char* sql) {
  sqlite3* raw = nullptr;
  // Without the create flag a missing file is an error, so a test has to open the database through
  // the fixture once before it writes here. The assertion leaves this helper alone, not the test
  // that called it.
  ASSERT_EQ(sqlite3_open_v2(platform::utf8Path(database).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  SqliteHandle handle(raw);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << (error != nullptr ? error : "");
  // SQLite allocates the message itself. When the statement succeeded the pointer is still null,
  // and freeing that does nothing.
  sqlite3_free(error);
}

// `text` as an SQL string literal.
std::string sqlQuoted(const std::string& text) {
  // Doubles single quotes, so O'Neil becomes 'O''Neil'. Double quotes and backslashes pass
  // unchanged, since SQLite gives them no meaning inside a string literal; JSON text therefore
  // arrives as dumped.
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// Gives each test an empty folder and the path of a database in it. The database is not opened
// here: a test calls open() when it needs one, as often as it needs, and the file lasts between
// those calls until TearDown.
class RecordCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep tests that run at the same time in separate folders.
    // The removal that follows clears what a run that died earlier may have left under the same
    // name.
    dir_ = fs::temp_directory_path() / ("verimora-records-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(dir_);
    // Only the path is set. Nothing in the fixture makes the folder, so the first open() has to.
    path_ = dir_ / "verimora.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A command table over a database opened now, as the programs build theirs.
  struct Opened {
    // Declared before the table because the table holds a plain pointer to it. Members are
    // destroyed in reverse order, so the table goes first and does not outlast the database it
    // points to.
    std::unique_ptr<Database> database;
    HostCommandTable table;
    bool recovered = false;
  };
  // Opens path_ again on each call, so two calls in a row with the first result gone act as a
  // restart of the program. The options let a test hook into the commit.
  Opened open(DatabaseOptions options = {}) const {
    auto opened = Database::open(path_, std::move(options));
    // The database moves into its final owner before the table is made. The pointer given to the
    // table stays good when the result is returned, since moving a unique_ptr does not move the
    // object it owns.
    Opened result{std::move(opened.database), {}, opened.report.recovered};
    result.table =
        makeHostCommands({.productPageUrl = "https://verimora.example/p", .database = result.database.get()});
    return result;
  }

  // Saves through the commands; a refusal fails the test.
  static json save(const HostCommandTable& table, const json& record) {
    // Returns the reply rather than the arguments: it also holds the createdAt and version the
    // host added, so tests can compare later readings with it whole.
    const auto saved = table.dispatch("records_save", record);
    EXPECT_TRUE(saved.ok()) << saved.error();
    return saved.result();
  }

  fs::path dir_;
  fs::path path_;
};

TEST(RecordArgumentsTest, IdsDatesAndShiftsAreCheckedExactly) {
  EXPECT_TRUE(isRecordId(kFirstId));
  // Capital hex digits are accepted too. The refused ones lack the hyphens, are one digit short,
  // hold a g, or have an underscore in a hyphen's place.
  EXPECT_TRUE(isRecordId("3F2B8C1E-5D4A-4B6E-9F1A-2C3D4E5F6A7B"));
  for (const char* bad : {"", "3f2b8c1e5d4a4b6e9f1a2c3d4e5f6a7b", "3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7",
                          "3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7g", "3f2b8c1e_5d4a-4b6e-9f1a-2c3d4e5f6a7b"}) {
    EXPECT_FALSE(isRecordId(bad)) << bad;
  }
  // The pairs cover the leap year rule: 2000 divides by 400 and has a 29 February, 1900 divides by
  // 100 but not by 400 and has none. The rest try month and day limits, missing zero padding,
  // another notation and a trailing blank.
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
  // The names match letter for letter, so a small first letter or a trailing blank is enough for a
  // refusal.
  for (const char* name : {"Gündüz", "Akşam", "Gece", "Diğer"}) EXPECT_TRUE(isShift(name)) << name;
  for (const char* name : {"gündüz", "Sabah", "", "Gece "}) EXPECT_FALSE(isShift(name)) << name;
}

TEST_F(RecordCommandsTest, ASavedRecordRoundTripsExactlyAndSurvivesReopening) {
  const json& summary = goodSummary();
  const json& payload = goodPayload();
  json saved;
  {
    auto opened = open();
    saved = save(opened.table, shift(kFirstId, "2026-11-11", "Akşam", summary, payload));
    // Five members come from the arguments; createdAt and version are added by the host. The exact
    // count makes a new member in the reply fail here until it is accounted for.
    ASSERT_EQ(saved.size(), 7u) << saved.dump();
    EXPECT_EQ(saved["version"], recordVersion(payload));
    EXPECT_EQ(saved["id"], kFirstId);
    EXPECT_EQ(saved["date"], "2026-11-11");
    EXPECT_EQ(saved["shift"], "Akşam");
    EXPECT_EQ(saved["summary"], summary);
    EXPECT_EQ(saved["payload"], payload);
    EXPECT_TRUE(std::regex_match(saved["createdAt"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)")))
        << saved["createdAt"];
  }
  // The first database went out of scope with its block, so this reading comes from the file and
  // not from anything the first one held in memory.
  auto reopened = open();
  const auto got = reopened.table.dispatch("record_get", {{"id", kFirstId}});
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got.result(), saved);
  // An unknown id is an ordinary answer, null, and not a refusal.
  EXPECT_TRUE(reopened.table.dispatch("record_get", {{"id", kSecondId}}).result().is_null());

  // The second save differs in date and shift. Comparing the stored record with the first reply
  // afterwards shows that the refusal did not overwrite part of it.
  const auto again =
      reopened.table.dispatch("records_save", shift(kFirstId, "2026-11-12", "Gece", goodSummary(), goodPayload()));
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "Kayıt saklanamadı: bu kimlikle bir kayıt zaten var");
  EXPECT_EQ(reopened.table.dispatch("record_get", {{"id", kFirstId}}).result(), saved);
}

// The four records are told apart by the number n put into their summaries, so the expected order
// reads as a list of numbers.
TEST_F(RecordCommandsTest, ListingTakesAnInclusiveRangeInDateAndSavingOrderWithoutPayloads) {
  auto opened = open();
  // Saved out of date order; two shifts of one day keep the order they were saved in.
  for (const auto& record : {shift(kSecondId, "2026-11-12", "Gündüz", summaryWith("n", 2), goodPayload()),
                             shift(kFirstId, "2026-11-11", "Gece", summaryWith("n", 1), goodPayload()),
                             shift(kThirdId, "2026-11-12", "Gündüz", summaryWith("n", 3), goodPayload()),
                             shift(kFourthId, "2026-12-01", "Akşam", summaryWith("n", 4), goodPayload())}) {
    save(opened.table, record);
  }
  // Asks for one range and reduces the reply to the n values in the order they came, so one
  // comparison checks both which records matched and how they were sorted.
  const auto numbersBetween = [&](const char* from, const char* to) {
    const auto listed = opened.table.dispatch("records_list", {{"from", from}, {"to", to}});
    EXPECT_TRUE(listed.ok()) << listed.error();
    std::vector<int> numbers;
    for (const auto& record : listed.result()) numbers.push_back(record["summary"]["n"].get<int>());
    return numbers;
  };
  EXPECT_EQ(numbersBetween("2026-11-01", "2026-11-30"), (std::vector<int>{1, 2, 3}));
  // With both ends on the same day the range still holds that day. Record 2 was saved before
  // record 3 and comes first, although its id sorts after the other's; sorting by id would give 3,
  // 2.
  EXPECT_EQ(numbersBetween("2026-11-12", "2026-11-12"), (std::vector<int>{2, 3}));
  EXPECT_EQ(numbersBetween("2026-11-13", "2026-11-30"), (std::vector<int>{}));
  EXPECT_EQ(numbersBetween("2026-01-01", "2026-12-31"), (std::vector<int>{1, 2, 3, 4}));

  const auto listed = opened.table.dispatch("records_list", {{"from", "2026-11-11"}, {"to", "2026-11-11"}});
  ASSERT_TRUE(listed.ok()) << listed.error();
  const auto full = opened.table.dispatch("record_get", {{"id", kFirstId}}).result();
  // The expectation is built from record_get, so the two commands must agree on createdAt and the
  // summary as well, not just on the members this test wrote.
  json expected = full;
  expected.erase("payload");
  expected.erase("version");
  EXPECT_EQ(listed.result(), json::array({expected})) << "a listing is the full record less its payload and version";
}

TEST_F(RecordCommandsTest, YearsAreTheDistinctYearsHoldingARecordAscending) {
  auto opened = open();
  EXPECT_EQ(opened.table.dispatch("records_years", json::object()).result(), json::array());
  // A message without arguments counts as one with an empty object, so the page may leave them out
  // for this command.
  EXPECT_EQ(opened.table.dispatchMessage(R"({"name":"records_years"})").result(), json::array());
  for (const auto& record : {shift(kFirstId, "2026-01-01", "Gündüz", goodSummary(), goodPayload()),
                             shift(kSecondId, "2024-12-31", "Gece", goodSummary(), goodPayload()),
                             shift(kThirdId, "2026-12-31", "Akşam", goodSummary(), goodPayload()),
                             shift(kFourthId, "2025-06-15", "Diğer", goodSummary(), goodPayload())}) {
    save(opened.table, record);
  }
  const auto years = opened.table.dispatch("records_years", json::object());
  ASSERT_TRUE(years.ok()) << years.error();
  EXPECT_EQ(years.result(), json::array({2024, 2025, 2026}));
  // nlohmann counts 2024 equal to 2024.0, so the comparison above would accept fractions. This
  // line holds the reply to integers.
  EXPECT_TRUE(years.result()[0].is_number_integer());

  // 2025 had a single record, so deleting it must take the year out of the list; the two records
  // of 2026 show that a year appears once.
  ASSERT_EQ(opened.table.dispatch("record_delete", {{"id", kFourthId}}).result(), true);
  EXPECT_EQ(opened.table.dispatch("records_years", json::object()).result(), json::array({2024, 2026}));
}

// The same file is read by the page's tests: the host and the page must add a year up alike.
TEST_F(RecordCommandsTest, MonthTotalsAddTheShiftsAsShownAndNameTheUnreadableOnes) {
  std::ifstream file(std::string(VERIMORA_TEST_DATA_DIR) + "/month_totals.json");
  ASSERT_TRUE(file) << "month_totals.json is missing";
  const auto fixture = json::parse(file);
  auto opened = open();
  // Straight into storage: the commands would refuse the fixture's unreadable shifts.
  for (const auto& record : fixture["records"]) {
    // The payload is the same for each record: the sums come from the summaries, which are what
    // the fixture varies.
    opened.database->addRecord(record["id"].get<std::string>(), record["date"].get<std::string>(),
                               record["shift"].get<std::string>(), record["summary"], goodPayload());
  }
  // Without a month the reply is an array of twelve totals with January at index 0, empty months
  // included. With a month it is that month's object alone.
  const auto totals = opened.table.dispatch("records_month_totals", {{"year", fixture["year"]}});
  ASSERT_TRUE(totals.ok()) << totals.error();
  ASSERT_EQ(totals.result().size(), 12u);
  for (std::size_t month = 0; month < 12; ++month) {
    EXPECT_EQ(totals.result()[month], fixture["totals"][month]) << "month " << month + 1;
    // The loop counts from 0 and the command from 1, so index 6 asks for month 7. The same fixture
    // entry must match both forms of the reply.
    const auto alone = opened.table.dispatch("records_month_totals", {{"year", fixture["year"]}, {"month", month + 1}});
    ASSERT_TRUE(alone.ok()) << alone.error();
    EXPECT_EQ(alone.result(), fixture["totals"][month]) << "month " << month + 1 << " alone";
  }

  const auto refused = [&](const json& args) {
    const auto reply = opened.table.dispatch("records_month_totals", args);
    EXPECT_FALSE(reply.ok()) << args.dump();
    return reply.error();
  };
  // The year is absent, a text, one below and one above the limits, and a fraction. They share one
  // message, so an absent year gets no wording of its own.
  for (const json& args :
       {json::object(), json{{"year", "2026"}}, json{{"year", 0}}, json{{"year", 10000}}, json{{"year", 2026.5}}}) {
    EXPECT_EQ(refused(args), "Yıl (\"year\") 1 ile 9999 arasında bir tam sayı olmalı");
  }
  // The month may be left out, but a null month is refused and does not count as left out. The
  // year is valid here, so the refusal can only concern the month.
  for (const json& month : {json(0), json(13), json("3"), json(nullptr)}) {
    EXPECT_EQ(refused({{"year", 2026}, {"month", month}}), "Ay (\"month\") 1 ile 12 arasında bir tam sayı olmalı");
  }
}

// A year of a group's plants is summed in parts at once: it must add up to what each month alone
// gives, which is summed in one pass, the unreadable shifts named in the same order.
TEST_F(RecordCommandsTest, AYearOfManyShiftsAddsUpAsItsMonthsAlone) {
  { auto created = open(); }
  // This summary is valid JSON with a text where a number belongs, so the shift must be named as
  // unreadable and left out of the sums.
  auto broken = summaryWith("wholeKg", "abc");
  // Makes 9000 rows in one statement, i from 0 to 8999. The date is 1 January plus i % 365 days,
  // which covers the 365 days of 2026 and stays in that year. Rows with i % 250 = 7 get the broken
  // summary: 7, 257 and so on up to 8757, which is 36 rows. An empty payload is enough because the
  // totals do not read it.
  const std::string insert =
      "INSERT INTO records (id, date, shift, created_at, summary, payload) "
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 8999) "
      "SELECT printf('00000000-0000-4000-8000-%012d', i), date('2026-01-01', '+' || (i % 365) || ' days'), "
      "CASE WHEN i % 3 = 0 THEN 'Akşam' ELSE 'Gündüz' END, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), "
      "CASE WHEN i % 250 = 7 THEN " +
      sqlQuoted(broken.dump()) + " ELSE " + sqlQuoted(goodSummary().dump()) + " END, '{}' FROM n";
  rawExecute(path_, insert.c_str());

  auto opened = open();
  const auto year = opened.table.dispatch("records_month_totals", {{"year", 2026}});
  ASSERT_TRUE(year.ok()) << year.error();
  int shifts = 0;
  std::size_t unreadable = 0;
  for (int month = 1; month <= 12; ++month) {
    const auto alone = opened.table.dispatch("records_month_totals", {{"year", 2026}, {"month", month}});
    ASSERT_TRUE(alone.ok()) << alone.error();
    // The comparison covers the unreadable list too, and arrays compare in order, so parts joined
    // in the wrong order fail here even when the sums agree.
    EXPECT_EQ(year.result()[month - 1], alone.result()) << "month " << month;
    shifts += year.result()[month - 1]["shifts"].get<int>();
    unreadable += year.result()[month - 1]["unreadable"].size();
  }
  // An unreadable shift is not counted among the shifts: 9000 rows less 36 broken ones leave 8964.
  // Together the two counts show that no row was lost or summed twice.
  EXPECT_EQ(shifts, 9000 - 36);
  EXPECT_EQ(unreadable, 36u);
}

TEST_F(RecordCommandsTest, AMonthComesInOneAnswerWithItsSumsAndThePayloadsOlderShiftsAreValuedFrom) {
  auto opened = open();
  // A shift whose summary has neither of the two yield gap members. The page has to work the gap
  // out from the payload, so the reply must carry it.
  json older = goodSummary();
  older.erase("yieldGap");
  older.erase("yieldGapExact");
  // Computed through binary fractions once: the page values it again.
  json inexact = summaryWith("yieldGap", "635.31835704607046");
  // Without the exact mark beside it, the long decimal text is not taken as final, and this
  // shift's payload is expected too.
  inexact.erase("yieldGapExact");
  save(opened.table, shift(kFirstId, "2026-11-02", "Gündüz", goodSummary(), goodPayload()));
  save(opened.table, shift(kSecondId, "2026-11-02", "Akşam", older, goodPayload()));
  save(opened.table, shift(kThirdId, "2026-11-30", "Gece", inexact, goodPayload()));
  // Here yieldGap is present and null. That counts as an answer, so the shift is expected without
  // its payload, unlike the one where the member is absent.
  save(opened.table, shift(kFourthId, "2026-11-04", "Gündüz", summaryWith("yieldGap", nullptr), goodPayload()));
  // The day after the month ends, so a range that ran one day too far would show up as a fifth id.
  save(opened.table, shift(kFifthId, "2026-12-01", "Gündüz", goodSummary(), goodPayload()));

  const auto month = opened.table.dispatch("records_month", {{"year", 2026}, {"month", 11}});
  ASSERT_TRUE(month.ok()) << month.error();
  const auto& records = month.result()["records"];
  std::vector<std::string> ids;
  std::vector<std::string> withPayload;
  for (const auto& record : records) {
    ids.push_back(record["id"].get<std::string>());
    if (record.contains("payload")) {
      withPayload.push_back(record["id"].get<std::string>());
      EXPECT_EQ(record["payload"], goodPayload());
    }
  }
  // Date order first, then saving order: the two shifts of 2 November, then the 4th, then the
  // 30th, although the record of the 4th was saved after that of the 30th.
  EXPECT_EQ(ids, (std::vector<std::string>{kFirstId, kSecondId, kFourthId, kThirdId}));
  EXPECT_EQ(withPayload, (std::vector<std::string>{kSecondId, kThirdId}));
  const auto totals = opened.table.dispatch("records_month_totals", {{"year", 2026}, {"month", 11}});
  ASSERT_TRUE(totals.ok()) << totals.error();
  // The sums inside the month's answer must equal what the totals command gives for it, so the
  // page may use either.
  EXPECT_EQ(month.result()["totals"], totals.result());

  // This command needs its month, where records_month_totals takes it as optional. The last case
  // has a valid month and no year, and gets the year's range message.
  for (const auto& [args, reason] : std::vector<std::pair<json, std::string>>{
           {{{"year", 2026}}, "Ay (\"month\") eksik"},
           {{{"year", 2026}, {"month", 13}}, "Ay (\"month\") 1 ile 12 arasında bir tam sayı olmalı"},
           {{{"month", 3}}, "Yıl (\"year\") 1 ile 9999 arasında bir tam sayı olmalı"},
       }) {
    const auto reply = opened.table.dispatch("records_month", args);
    EXPECT_FALSE(reply.ok()) << args.dump();
    EXPECT_EQ(reply.error(), reason) << args.dump();
  }
}

// A database another tool wrote: a record no command would have kept. Its month still opens with
// every other shift, and the listing still answers with it marked.
TEST_F(RecordCommandsTest, ARecordWrittenPastTheCommandsNeverHidesItsMonth) {
  {
    // Makes the schema and saves two good shifts, then closes, so the raw statements below write
    // into a file no other connection holds.
    auto opened = open();
    save(opened.table, shift(kFirstId, "2026-07-04", "Gündüz", goodSummary(), goodPayload()));
    save(opened.table, shift(kThirdId, "2026-07-05", "Gece", goodSummary(), goodPayload()));
  }
  auto broken = summaryWith("wholeKg", "abc");
  // The apostrophe tests the SQL quoting of this test and the double quotes test the JSON escaping
  // of the host: the name must come back unchanged in the listing.
  broken["customer"] = "O'Neil \"Bayi\"";
  const std::string insert = "INSERT INTO records (id, date, shift, created_at, summary, payload) VALUES ('" +
                             std::string(kSecondId) +
                             "', '2026-07-04', 'Akşam', strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), " +
                             sqlQuoted(broken.dump()) + ", " + sqlQuoted(goodPayload().dump()) + ")";
  rawExecute(path_, insert.c_str());
  // Texts no command takes are still quoted as JSON.
  const std::string oddShift = "INSERT INTO records (id, date, shift, created_at, summary, payload) VALUES ('" +
                               std::string(kFourthId) + "', '2026-07-05', 'Gece \"2\" \\ \t', " +
                               "strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), " + sqlQuoted(goodSummary().dump()) + ", '{}')";
  rawExecute(path_, oddShift.c_str());
  // A summary cut off in the middle, as a tool that died while writing leaves it.
  const std::string cut = "INSERT INTO records (id, date, shift, created_at, summary, payload) VALUES ('" +
                          std::string(kFifthId) + "', '2026-07-06', 'Gündüz', strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), " +
                          "'{\"wholeKg\": \"70', '{}')";
  rawExecute(path_, cut.c_str());

  auto opened = open();
  const auto month = opened.table.dispatch("records_month_totals", {{"year", 2026}, {"month", 7}});
  ASSERT_TRUE(month.ok()) << month.error();
  // Three of the five rows can be read: the two saved ones and the one with the odd shift name. An
  // unusual shift text does not keep a row out of the sums.
  EXPECT_EQ(month.result()["shifts"], 3);
  // The readable shifts lie on 4 and 5 July. The 6th holds just the cut-off summary, so it does
  // not count as a worked day.
  EXPECT_EQ(month.result()["workedDays"], 2);
  // The three readable shifts share one summary, so the sum is three times its 700. The totals
  // come as text, not as a JSON number.
  EXPECT_EQ(month.result()["wholeKg"], "2100");
  // The reasons differ: the first summary parses but holds a text for a number, the second is not
  // JSON at all. The entries follow the date order of the records.
  EXPECT_EQ(month.result()["unreadable"], json::array({{{"id", kSecondId},
                                                        {"date", "2026-07-04"},
                                                        {"shift", "Akşam"},
                                                        {"reason", "özetteki \"wholeKg\" bir sayı değil"}},
                                                       {{"id", kFifthId},
                                                        {"date", "2026-07-06"},
                                                        {"shift", "Gündüz"},
                                                        {"reason", "özet geçerli bir JSON metni değil"}}}));
  const auto year = opened.table.dispatch("records_month_totals", {{"year", 2026}});
  ASSERT_TRUE(year.ok()) << year.error();
  // Index 6 is July, so the year must give the same month as the single request did. June, at
  // index 5, still has an unreadable list, an empty one.
  EXPECT_EQ(year.result()[6], month.result());
  EXPECT_EQ(year.result()[5]["unreadable"], json::array());

  const auto listed = opened.table.dispatch("records_list", {{"from", "2026-07-01"}, {"to", "2026-07-31"}});
  ASSERT_TRUE(listed.ok()) << listed.error();
  // In order: the two rows of the 4th, the two of the 5th, then the cut-off one of the 6th. Later
  // lines use these positions, 0 to 4.
  ASSERT_EQ(listed.result().size(), 5u);
  // A summary that does not parse cannot be passed on, so null stands in its place and the reason
  // goes beside it.
  EXPECT_EQ(listed.result()[4]["summary"], nullptr);
  EXPECT_TRUE(listed.result()[4]["unreadable"].is_string());
  EXPECT_EQ(listed.result()[3]["shift"], "Gece \"2\" \\ \t");
  EXPECT_EQ(listed.result()[1]["id"], kSecondId);
  // A summary that parses is handed over as it was stored, with the reason added, so the page can
  // still show the rest of it.
  EXPECT_EQ(listed.result()[1]["summary"], broken);
  EXPECT_EQ(listed.result()[1]["unreadable"], "özetteki \"wholeKg\" bir sayı değil");
  for (const std::size_t good : {0u, 2u}) {
    EXPECT_EQ(listed.result()[good]["summary"], goodSummary());
    // The member is absent for good shifts, not null or empty, so its presence alone marks a
    // shift.
    EXPECT_FALSE(listed.result()[good].contains("unreadable"));
  }
}

// The page never sends such values, but the host keeps only what it can compute with.
TEST_F(RecordCommandsTest, ARecordTheProgramCannotComputeWithIsNeverKept) {
  auto opened = open();
  // The pointer names a nested member, as in /result/prices/wholeSalesPerKg. The refusal writes
  // the same place with dots, which is the form expected below.
  const auto payloadWith = [](const char* pointer, json value) {
    json payload = goodPayload();
    payload[json::json_pointer(pointer)] = std::move(value);
    return payload;
  };
  // The faults are a text for a number, a negative weight, a score one above its limit and a bad
  // price deep in the payload. Both the summary and the payload are thus checked before saving.
  const struct {
    json summary;
    json payload;
    const char* error;
  } cases[] = {
      {summaryWith("wholeKg", "abc"), goodPayload(),
       "Kayıt saklanamadı (2026-07-04 Akşam): özetteki \"wholeKg\" bir sayı değil"},
      {summaryWith("backlessKg", "-1"), goodPayload(),
       "Kayıt saklanamadı (2026-07-04 Akşam): özetteki \"backlessKg\" sıfırdan küçük olamaz"},
      {summaryWith("score", 101), goodPayload(),
       "Kayıt saklanamadı (2026-07-04 Akşam): özetteki \"score\" 0 ile 100 arasında olmalı"},
      {goodSummary(), payloadWith("/result/prices/wholeSalesPerKg", "abc"),
       "Kayıt saklanamadı (2026-07-04 Akşam): içerikteki \"result.prices.wholeSalesPerKg\" bir sayı değil"},
  };
  for (const auto& c : cases) {
    const auto reply =
        opened.table.dispatch("records_save", shift(kFirstId, "2026-07-04", "Akşam", c.summary, c.payload));
    EXPECT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.error);
  }
  EXPECT_TRUE(opened.table.dispatch("record_get", {{"id", kFirstId}}).result().is_null()) << "nothing was kept";

  // A good record is needed now, since a correction applies to one that exists. Its reply is the
  // state the refused corrections must leave behind.
  const auto saved = save(opened.table, shift(kFirstId, "2026-07-04", "Akşam", goodSummary(), goodPayload()));
  // A copy of the fixture's own correction with one value spoiled, so nothing else in it can be
  // the cause of the refusal.
  json correction = goodPayload()["corrections"][0];
  correction["purchase"] = "abc";
  const struct {
    json correction;
    json summary;
    const char* error;
  } corrections[] = {
      {goodPayload()["corrections"][0], summaryWith("revenue", "abc"),
       "Kayıt düzeltilemedi (2026-07-04 Akşam): özetteki \"revenue\" bir sayı değil"},
      {correction, goodSummary(),
       "Kayıt düzeltilemedi (2026-07-04 Akşam): içerikteki \"corrections[1].purchase\" bir sayı değil"},
  };
  for (const auto& c : corrections) {
    const auto reply = opened.table.dispatch("record_correct_purchase",
                                             {{"id", kFirstId}, {"correction", c.correction}, {"summary", c.summary}});
    EXPECT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.error);
  }
  EXPECT_EQ(opened.table.dispatch("record_get", {{"id", kFirstId}}).result(), saved) << "nothing was changed";
}

// Runs the same two corrections on a payload without the corrections member and on one that
// already has an entry, with the database closed and opened again between them.
TEST_F(RecordCommandsTest, ACorrectionAppendsToTheCorrectionsAndReplacesTheSummaryAlone) {
  const json earlier = goodPayload()["corrections"][0];
  json firstCorrection = earlier;
  firstCorrection["at"] = "2026-07-06T08:00:00.000Z";
  firstCorrection["wholePurchasePerKg"] = "100";
  json secondCorrection = earlier;
  secondCorrection["at"] = "2026-07-07T08:00:00.000Z";
  secondCorrection["wholePurchasePerKg"] = "99.5";
  json firstSummary = summaryWith("purchase", "109000");
  json secondSummary = summaryWith("purchase", "108650");
  // The extra member, with a letter outside ASCII in its name, appears in the second summary
  // alone. It shows that the summary is stored as given, unknown members included.
  secondSummary["düzeltildi"] = true;
  json uncorrected = goodPayload();
  uncorrected.erase("corrections");
  // In the entries below, a braced list of corrections becomes a JSON array, even with one
  // element, since its elements are objects and not name and value pairs.
  const struct {
    const char* name;
    json payload;
    json afterFirst;   // the payload's corrections after the first correction
    json afterSecond;  // and after the second
  } cases[] = {
      {"no corrections yet", uncorrected, {firstCorrection}, {firstCorrection, secondCorrection}},
      {"earlier corrections kept",
       goodPayload(),
       {earlier, firstCorrection},
       {earlier, firstCorrection, secondCorrection}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases use the same id, so the second needs an empty folder. The databases of the first
    // are gone by now, as they belong to the loop's body.
    fs::remove_all(dir_);
    json saved;
    {
      auto opened = open();
      saved = save(opened.table, shift(kFirstId, "2026-11-11", "Gündüz", goodSummary(), c.payload));
      const auto corrected = opened.table.dispatch(
          "record_correct_purchase", {{"id", kFirstId}, {"correction", firstCorrection}, {"summary", firstSummary}});
      ASSERT_TRUE(corrected.ok()) << corrected.error();
      // Starts from the saved reply and changes three members, so the id, date, shift, createdAt
      // and the rest of the payload are checked to have stayed.
      json expected = saved;
      expected["summary"] = firstSummary;
      expected["payload"]["corrections"] = c.afterFirst;
      // The version depends on the payload, so it is worked out again after the corrections are
      // set; the saved one would be out of date.
      expected["version"] = recordVersion(expected["payload"]);
      EXPECT_EQ(corrected.result(), expected);
      EXPECT_EQ(opened.table.dispatch("record_get", {{"id", kFirstId}}).result(), expected);
    }
    auto reopened = open();
    // No expectedVersion is sent, and the correction is accepted on whatever version the record
    // has. The check against an older reading is made when the caller asks for it.
    const auto corrected = reopened.table.dispatch(
        "record_correct_purchase", {{"id", kFirstId}, {"correction", secondCorrection}, {"summary", secondSummary}});
    ASSERT_TRUE(corrected.ok()) << corrected.error();
    // Starts from the first saved reply again, not from the first correction's. The second summary
    // replaces the first one whole, while the corrections pile up.
    json expected = saved;
    expected["summary"] = secondSummary;
    expected["payload"]["corrections"] = c.afterSecond;
    expected["version"] = recordVersion(expected["payload"]);
    EXPECT_EQ(corrected.result(), expected);
    EXPECT_EQ(reopened.table.dispatch("record_get", {{"id", kFirstId}}).result(), expected);
    // The listing must show the corrected summary as well, and keep the createdAt of the first
    // save.
    EXPECT_EQ(reopened.table.dispatch("records_list", {{"from", "2026-11-11"}, {"to", "2026-11-11"}}).result(),
              json::array({{{"id", kFirstId},
                            {"date", "2026-11-11"},
                            {"shift", "Gündüz"},
                            {"createdAt", saved["createdAt"]},
                            {"summary", expected["summary"]}}}));
  }
}

TEST_F(RecordCommandsTest, ACorrectionFromAnOlderReadingIsRefusedAndTheRecordKeepsItsNewerOne) {
  auto opened = open();
  json payload = goodPayload();
  // Without corrections the record starts at version 1, which is what the arguments below expect.
  payload.erase("corrections");
  save(opened.table, shift(kFirstId, "2026-11-02", "Gündüz", goodSummary(), payload));
  const auto read = opened.table.dispatch("record_get", {{"id", kFirstId}});
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.result()["version"], 1);
  const json correction = goodPayload()["corrections"][0];
  // The same arguments are sent twice on purpose. The first correction raises the version to 2, so
  // the second no longer matches its expectedVersion of 1.
  const json args = {{"id", kFirstId}, {"correction", correction}, {"summary", goodSummary()}, {"expectedVersion", 1}};
  // Two computers correct what they both read at version 1: the first is kept, the second is told.
  const auto first = opened.table.dispatch("record_correct_purchase", args);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first.result()["version"], 2);
  const auto second = opened.table.dispatch("record_correct_purchase", args);
  EXPECT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "Bu kayıt başka bir bilgisayarda değiştirildi");
  // One entry, not two: the refused correction left nothing behind.
  EXPECT_EQ(opened.table.dispatch("record_get", {{"id", kFirstId}}).result()["payload"]["corrections"].size(), 1u);
  const auto refused = opened.table.dispatch(
      "record_correct_purchase",
      {{"id", kFirstId}, {"correction", correction}, {"summary", goodSummary()}, {"expectedVersion", "2"}});
  EXPECT_EQ(refused.error(), "Beklenen sürüm (\"expectedVersion\") 1 ya da daha büyük bir tam sayı olmalı");
}

TEST_F(RecordCommandsTest, ACorrectionThatCannotBeAppliedChangesNothing) {
  auto opened = open();
  // Corrections that are not a list: only another tool writes that, past the commands.
  json payload = goodPayload();
  // The doubled braces make an object with the member price, because the inner list is a string
  // and a value. So corrections exists here but is not an array.
  payload["corrections"] = {{"price", "104,00"}};
  opened.database->addRecord(kFirstId, "2026-11-11", "Gündüz", goodSummary(), payload);
  const auto saved = opened.table.dispatch("record_get", {{"id", kFirstId}}).result();
  // The arguments without an id; the two copies below add an unknown and a known one, so the id is
  // the sole difference between the cases.
  const json args = {{"correction", goodPayload()["corrections"][0]}, {"summary", goodSummary()}};

  json missing = args;
  missing["id"] = kSecondId;
  const auto notFound = opened.table.dispatch("record_correct_purchase", missing);
  EXPECT_FALSE(notFound.ok());
  EXPECT_EQ(notFound.error(), "Kayıt bulunamadı; silinmiş olabilir");
  // A correction must not create the record it does not find.
  EXPECT_TRUE(opened.table.dispatch("record_get", {{"id", kSecondId}}).result().is_null()) << "nothing was made";

  json present = args;
  present["id"] = kFirstId;
  const auto notAnArray = opened.table.dispatch("record_correct_purchase", present);
  EXPECT_FALSE(notAnArray.ok());
  EXPECT_EQ(notAnArray.error(), "Kayıt düzeltilemedi: kayıttaki düzeltmeler (\"corrections\") bir dizi değil");
  // The summary sent along was valid, so this also shows that it was not written while the
  // corrections failed.
  EXPECT_EQ(opened.table.dispatch("record_get", {{"id", kFirstId}}).result(), saved);

  ASSERT_EQ(opened.table.dispatch("record_delete", {{"id", kFirstId}}).result(), true);
  // The same arguments as before now get the answer for an unknown record, so a deleted record and
  // one that was never there look alike to the caller.
  const auto deleted = opened.table.dispatch("record_correct_purchase", present);
  EXPECT_EQ(deleted.error(), "Kayıt bulunamadı; silinmiş olabilir");
}

TEST_F(RecordCommandsTest, DeleteRemovesOnlyThatRecordAndSaysWhetherItWasThere) {
  auto opened = open();
  save(opened.table, shift(kFirstId, "2026-11-11", "Gündüz", summaryWith("n", 1), goodPayload()));
  // Shares the date with the record to be deleted, so a deletion by day instead of by id would
  // take it along.
  const auto kept = save(opened.table, shift(kSecondId, "2026-11-11", "Gece", summaryWith("n", 2), goodPayload()));

  const auto removed = opened.table.dispatch("record_delete", {{"id", kFirstId}});
  ASSERT_TRUE(removed.ok()) << removed.error();
  EXPECT_EQ(removed.result(), true);
  // Deleting again is accepted and answers false, as does an id that was never saved. The caller
  // learns that nothing was there without having to handle a refusal.
  EXPECT_EQ(opened.table.dispatch("record_delete", {{"id", kFirstId}}).result(), false);
  EXPECT_EQ(opened.table.dispatch("record_delete", {{"id", kThirdId}}).result(), false);
  EXPECT_TRUE(opened.table.dispatch("record_get", {{"id", kFirstId}}).result().is_null());
  EXPECT_EQ(opened.table.dispatch("record_get", {{"id", kSecondId}}).result(), kept);
  const auto listed = opened.table.dispatch("records_list", {{"from", "2026-11-11"}, {"to", "2026-11-11"}});
  ASSERT_EQ(listed.result().size(), 1u);
  EXPECT_EQ(listed.result()[0]["id"], kSecondId);
  // The same id may be saved again once its record is gone.
  save(opened.table, shift(kFirstId, "2026-11-12", "Akşam", summaryWith("n", 3), goodPayload()));
}

TEST_F(RecordCommandsTest, MalformedArgumentsAreRefusedWithTheirReasonAndChangeNothing) {
  auto opened = open();
  // Both sets of arguments pass the checks, and a case spoils one field, so the refusal it gets
  // can be tied to that field.
  const json good = shift(kFirstId, "2026-11-11", "Gündüz", goodSummary(), goodPayload());
  const json goodCorrection = {{"id", kFirstId}, {"correction", json::object()}, {"summary", goodSummary()}};
  // A discarded value serves as the sign to remove a field. A null could not, because a null
  // summary is itself one of the cases and gets a different message from an absent one.
  const json gone = json(json::value_t::discarded);
  // Works on a copy of the base, so the cases do not affect one another.
  const auto with = [&](const json& base, const char* field, json value) {
    json args = base;
    if (value.is_discarded()) {
      args.erase(field);
    } else {
      args[field] = std::move(value);
    }
    return args;
  };
  // An absent field and a field of the wrong kind have separate messages, and both are tried for
  // the main fields. The last entry is a command the table does not know, which names it back to
  // the caller.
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
  // The widest range the date form allows, so an empty listing means that none of the refused
  // saves stored anything under any date.
  EXPECT_EQ(opened.table.dispatch("records_list", {{"from", "0001-01-01"}, {"to", "9999-12-31"}}).result(),
            json::array());

  // Without a database the commands are still known by name and answer that the store is not open.
  // The arguments fit records_save but lack the from and to of records_list, so the open store is
  // checked before the arguments.
  HostCommandTable withoutDatabase = makeHostCommands({.productPageUrl = "https://verimora.example/p"});
  for (const char* name :
       {"records_save", "record_get", "records_list", "records_years", "record_correct_purchase", "record_delete"}) {
    EXPECT_EQ(withoutDatabase.dispatch(name, good).error(), "Veri deposu açık değil") << name;
  }
}

#if !defined(_WIN32)  // the writer killed midway: fork and kill
// Forks a child that runs `work` and never returns to the test; waits for it
// and tells how it ended.
int runChild(const std::function<void()>& work) {
  // The child leaves through _exit, which skips the exit handlers and buffered output it inherited
  // from the test process. Its status tells the cases apart: 3 for an exception, 2 for work that
  // returned, or the signal that ended it.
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
  // -1 stands for a failed fork or wait. Otherwise the raw wait status is returned, to be read
  // with the WIFSIGNALED and WTERMSIG macros and not compared as an exit code.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

TEST_F(RecordCommandsTest, AKillDuringASaveLeavesTheWholeRecordOrNone) {
  const json& summary = goodSummary();
  // Large enough that SQLite writes part of the unfinished save to disk before the kill.
  json large = goodPayload();
  // Adds 3 MiB of one letter to the payload under a member of its own.
  large["dolgu"] = std::string(3u * 1024u * 1024u, 'k');
  // The temporary from open() lives to the end of this statement, so the save has its database and
  // the database is closed before the fork. A SQLite connection must not be carried into a child
  // process.
  save(open().table, shift(kSecondId, "2026-11-10", "Gece", summaryWith("önceki", true), goodPayload()));

  // Killed inside the save's transaction, just before it commits.
  const int killedDuring = runChild([&] {
    // The child opens its own database. SIGKILL cannot be caught, so no destructor runs, nothing
    // is rolled back in an orderly way and the unfinished write stays on disk.
    auto opened = open({.beforeCommit = [] { ::raise(SIGKILL); }});
    opened.table.dispatch("records_save", shift(kFirstId, "2026-11-11", "Gündüz", summary, large));
  });
  // Were the hook not run, the child would return from its work and exit with 2, and the checks
  // below would prove nothing about a kill.
  ASSERT_TRUE(WIFSIGNALED(killedDuring) && WTERMSIG(killedDuring) == SIGKILL)
      << "the child did not die inside its save, status " << killedDuring;
  // Measured before the file is opened again, since a later connection may empty or remove the
  // write-ahead log. The path is copied first because += would change path_ itself.
  EXPECT_GT(fs::file_size(fs::path(path_) += "-wal"), 1024u * 1024u) << "the kill cut short no real writing";
  {
    auto reopened = open();
    // The unfinished transaction is dropped as part of an ordinary opening and is not reported as
    // a recovery.
    EXPECT_FALSE(reopened.recovered);
    EXPECT_EQ(rawQuery(path_, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(reopened.table.dispatch("record_get", {{"id", kFirstId}}).result().is_null());
    // The year comes from the earlier record, which was complete before the kill and must outlast
    // it.
    EXPECT_EQ(reopened.table.dispatch("records_years", json::object()).result(), json::array({2026}));
    EXPECT_EQ(reopened.table.dispatch("records_list", {{"from", "2026-11-01"}, {"to", "2026-11-30"}}).result().size(),
              1u)
        << "the earlier record is all that is listed";
  }

  // Killed right after the save returned.
  const int killedAfter = runChild([&] {
    auto opened = open();
    const auto saved = opened.table.dispatch("records_save", shift(kFirstId, "2026-11-11", "Gündüz", summary, large));
    // Dies only after a successful reply, and while the database is still open, so the data cannot
    // owe its presence to an orderly close. A refused save ends with exit code 2 and fails the
    // assertion below.
    if (saved.ok()) ::raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(killedAfter) && WTERMSIG(killedAfter) == SIGKILL)
      << "the child's save did not succeed, status " << killedAfter;
  auto reopened = open();
  EXPECT_FALSE(reopened.recovered);
  EXPECT_EQ(rawQuery(path_, "PRAGMA integrity_check"), "ok");
  const auto got = reopened.table.dispatch("record_get", {{"id", kFirstId}});
  ASSERT_TRUE(got.ok()) << got.error();
  // Asserted rather than expected, because the comparisons below would have nothing to look into
  // if the record were null.
  ASSERT_FALSE(got.result().is_null()) << "a save that returned was lost";
  EXPECT_EQ(got.result()["summary"], summary);
  // The whole 3 MiB payload is compared, so a record kept in part would fail here even though its
  // row exists.
  EXPECT_EQ(got.result()["payload"], large);
  EXPECT_EQ(got.result()["date"], "2026-11-11");
}

#endif

}  // namespace
}  // namespace verimora

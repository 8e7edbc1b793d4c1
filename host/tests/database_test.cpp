/*
 * Exercises the SQLite store against real files in a temporary folder: it opens, damages, kills,
 * locks and migrates them, then checks what is kept, set aside and reported. A fixture picks a
 * path, raw SQLite helpers or byte edits prepare the files beside it, Database::open runs on them,
 * and values, file bytes and the recovery report are compared. The raw helpers bypass Database, so
 * they can also check its work independently. On POSIX, forked children play programs that die or
 * hold the file, and a spawned server answers the same commands over HTTP. Order matters: a
 * Database is closed before its file is read or edited as bytes, because in WAL mode committed
 * data may still lie in the log.
 */
#include "storage/database.hpp"

#include "bridge/host_commands.hpp"
#include "platform/file_system.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <unistd.h>
// Tests that kill a writer, run the server as a child or take rights away use POSIX processes and users.
#if !defined(_WIN32)
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

// POSIX leaves the declaration to the program. ServeProcess passes it to posix_spawn so that the
// server inherits the environment of the test.
extern char** environ;

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Counts copies of the text, not bytes. Given "ş", which takes two bytes in UTF-8, 200 copies make
// 400 bytes but 200 characters, so a key limit that counted bytes would show up in the tests.
std::string repeated(std::string_view text, std::size_t times) {
  std::string result;
  for (std::size_t i = 0; i < times; ++i) result += text;
  return result;
}

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// that care check existence on their own. Binary mode keeps line ends from being translated.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream is a temporary, so it is flushed and closed before the
// function returns and a following Database::open sees all the bytes. The parent folder must
// exist; the stream reports no failure here.
void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs one statement straight on the file, bypassing Database, and returns the first column of the first row.
std::string rawQuery(const fs::path& database, const std::string& sql) {
  // No row, an SQL NULL and an empty text all come back as an empty string, so a query has to be
  // chosen so that its expected answer is none of these.
  sqlite3* raw = nullptr;
  // Without the create flag a missing file is an error instead of a new empty database. The checks
  // are EXPECT because ASSERT needs a function that returns void.
  EXPECT_EQ(sqlite3_open_v2(platform::utf8Path(database).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  SqliteHandle handle(raw);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  std::string first;
  // The text belongs to the statement and becomes invalid when that is finalized, so it is copied
  // into a string first.
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
    first = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  // Has to come before the handle goes out of scope, since SQLite cannot fully close a connection
  // that still has an unfinalized statement.
  sqlite3_finalize(statement);
  return first;
}

// Runs statements straight on the file, bypassing Database.
void rawExecute(const fs::path& database, const std::string& sql) {
  sqlite3* raw = nullptr;
  // The create flag lets a test build a database from nothing, but SQLite does not create folders,
  // so the parent has to exist. A failed ASSERT leaves only this helper; the calling test is
  // marked as failed and runs on.
  ASSERT_EQ(
      sqlite3_open_v2(platform::utf8Path(database).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
      SQLITE_OK);
  SqliteHandle handle(raw);
  char* error = nullptr;
  // Runs the statements in order and stops at the first that fails. The message is set only on
  // failure, which is also the only time it is streamed.
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
}

// Commits `sql` in WAL mode and leaves its log behind unreplayed, as a program killed before a checkpoint does.
void leaveLog(const fs::path& database, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(
      sqlite3_open_v2(platform::utf8Path(database).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
      SQLITE_OK);
  SqliteHandle handle(raw);
  char* error = nullptr;
  // The mode switch comes first so that everything in the given SQL is committed to the log and
  // not straight to the database file.
  ASSERT_EQ(sqlite3_exec(raw, ("PRAGMA journal_mode = WAL;" + sql).c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << error;
  // Closing the last connection normally copies the log into the database and deletes it. This
  // switch turns that off, so it has to be set before the handle closes at the end of the
  // function; without it no -wal file would be left to test with.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// The tables this program creates, at its current schema version.
const std::string kCurrentTables =
    "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT NOT NULL);"
    "CREATE TABLE records (id TEXT PRIMARY KEY, date TEXT NOT NULL, shift TEXT NOT NULL, created_at TEXT NOT NULL, "
    "summary TEXT NOT NULL DEFAULT '{}', payload TEXT NOT NULL);"
    "CREATE INDEX records_by_date_shift ON records (date, shift);"
    "CREATE TABLE scenarios (id TEXT PRIMARY KEY, name TEXT NOT NULL, updated_at TEXT NOT NULL, payload TEXT NOT "
    "NULL);";

// Directory order is unspecified, so the names are sorted to let two listings be compared as plain
// vectors.
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test its own folder and a database path inside it. Nothing is created up front: tests
// that write files by hand make the folders themselves, the others leave that to Database::open.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the suite and test names together keep parallel runs and different tests
    // out of each other's files.
    dir_ = fs::temp_directory_path() /
           ("verimora-store-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    // Process ids get reused, so a folder left by a run that ended before TearDown could otherwise
    // leak old files into this test.
    fs::remove_all(dir_);
    // Lies one folder below dir_, so a test can check the permissions and the file list of the
    // database's own folder and still have room beside it for a second database.
    path_ = dir_ / "veri" / "verimora.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Root of everything the test writes; removed whole before and after.
  fs::path dir_;
  fs::path path_;
};

// Writes awkward values, reads them back in the same session, then closes and reads them again
// from the file. Two keys are changed in between, so the second pass treats them separately.
TEST_F(DatabaseTest, ValuesRoundTripExactlyAndSurviveReopening) {
  const std::string longestKey = repeated("ş", Database::kMaxKeyCharacters);
  // The table covers the JSON types, the extremes of integers and doubles, texts with quotes,
  // escapes and non-ASCII letters, a key that looks like SQL and a key of the greatest allowed
  // length.
  const struct {
    std::string key;
    json value;
  } cases[] = {
      {"yok", nullptr},
      {"doğru", true},
      {"yanlış", false},
      {"sıfır", 0},
      {"en-küçük", INT64_MIN},
      {"en-büyük", UINT64_MAX},
      {"ondalık", 0.1},
      {"çok-büyük", 1.7976931348623157e308},
      {"çok-küçük", -4.9406564584124654e-324},
      {"boş-metin", ""},
      {"türkçe", "Şişli'de ığdır, Çağrı ÖĞÜŞİ; \"tırnak\" ve \\ ters bölü\n\t"},
      {"tutar-metin", "123456789012345678901234567890.123456789"},
      {"boş-dizi", json::array()},
      {"boş-nesne", json::object()},
      {"iç-içe",
       {{"standartlar", {{"bütün", {{"verim", "0.725"}, {"parçalar", {1, 2.5, "üç", nullptr, {{"ğ", true}}}}}}}}}},
      {"'; DROP TABLE kv; --", "bağlı parametre"},
      {longestKey, 1},
  };

  {
    // The Database lives only in this block. It must be closed before the reopening below can show
    // that the values came from disk and not from the first session.
    auto opened = Database::open(path_);
    EXPECT_FALSE(opened.report.recovered);
    Database& database = *opened.database;
    for (const auto& c : cases) database.put(c.key, c.value);
    for (const auto& c : cases) {
      const auto got = database.get(c.key);
      ASSERT_TRUE(got.has_value()) << c.key;
      // Compares the JSON text because json equality treats numbers of different kinds as equal: 1
      // == 1.0 holds, while their dumps "1" and "1.0" differ, so a change of number type would go
      // unnoticed.
      EXPECT_EQ(got->dump(), c.value.dump()) << c.key;
    }

    database.put("doğru", "üzerine yazıldı");
    EXPECT_EQ(database.get("doğru"), json("üzerine yazıldı"));
    // The first removal reports that something was there, the second that nothing was. A missing
    // key is an ordinary false, not an error.
    EXPECT_TRUE(database.remove("yanlış"));
    EXPECT_FALSE(database.remove("yanlış"));
    EXPECT_EQ(database.get("yanlış"), std::nullopt);
    EXPECT_EQ(database.get("hiç-yazılmadı"), std::nullopt);
  }

  EXPECT_EQ(rawQuery(path_, "PRAGMA user_version"), std::to_string(Database::kSchemaVersion));
  // WAL mode is recorded in the database file itself, so even this separate plain connection
  // reports it.
  EXPECT_EQ(rawQuery(path_, "PRAGMA journal_mode"), "wal");
#if !defined(_WIN32)  // on Windows the profile's own permissions apply
  // The mask drops bits such as set-group-id, which a folder may inherit. What remains has to be
  // exactly read, write and search for the owner.
  EXPECT_EQ(fs::status(path_.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
#endif

  // A second migration would fail on the existing tables, so opening again proves none ran.
  auto reopened = Database::open(path_);
  EXPECT_FALSE(reopened.report.recovered);
  EXPECT_EQ(rawQuery(path_, "PRAGMA user_version"), std::to_string(Database::kSchemaVersion));
  for (const auto& c : cases) {
    // These two were overwritten and removed above, so the table no longer holds their expected
    // state; they are checked after the loop.
    if (c.key == "doğru" || c.key == "yanlış") continue;
    // A lost key turns into a marker text and so into a readable mismatch, and the loop goes on to
    // the remaining keys.
    EXPECT_EQ(reopened.database->get(c.key).value_or("<eksik>").dump(), c.value.dump()) << c.key;
  }
  EXPECT_EQ(reopened.database->get("doğru"), json("üzerine yazıldı"));
  EXPECT_EQ(reopened.database->get("yanlış"), std::nullopt);
}

TEST_F(DatabaseTest, AVersionOneDatabaseMigratesAndItsRecordsListWithAnEmptySummary) {
  // The first released schema, as that program left it, with one saved shift.
  fs::create_directories(path_.parent_path());
  {
    // Builds the tables by hand, since Database::open creates the current schema. The records
    // table here has no summary column, which is what the migration has to add.
    sqlite3* raw = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(platform::utf8Path(path_).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    SqliteHandle handle(raw);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA journal_mode = WAL;"
                           "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT NOT NULL);"
                           "CREATE TABLE records (id TEXT PRIMARY KEY, date TEXT NOT NULL, shift TEXT NOT NULL, "
                           "created_at TEXT NOT NULL, payload TEXT NOT NULL);"
                           "CREATE INDEX records_by_date_shift ON records (date, shift);"
                           "CREATE TABLE scenarios (id TEXT PRIMARY KEY, name TEXT NOT NULL, updated_at TEXT NOT NULL, "
                           "payload TEXT NOT NULL);"
                           "INSERT INTO records VALUES ('3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7b', '2025-10-01', 'Gece', "
                           "'2025-10-01T21:00:00.000Z', '{\"price\":\"103,00\"}');"
                           "INSERT INTO kv VALUES ('ayarlar', '{\"tema\":\"açık\"}', '2025-10-01T21:00:00.000Z');"
                           "PRAGMA user_version = 1;",
                           nullptr, nullptr, &error),
              SQLITE_OK)
        << error;
  }

  {
    const auto opened = Database::open(path_);
    EXPECT_FALSE(opened.report.recovered) << opened.report.reason;
    // A second connection reads the version while the Database is still open, so the migration
    // must have been committed already and not merely prepared.
    EXPECT_EQ(rawQuery(path_, "PRAGMA user_version"), std::to_string(Database::kSchemaVersion));
    const auto listed = opened.database->recordsBetween("2025-01-01", "2025-12-31");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, "3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7b");
    EXPECT_EQ(listed[0].date, "2025-10-01");
    EXPECT_EQ(listed[0].shift, "Gece");
    EXPECT_EQ(listed[0].createdAt, "2025-10-01T21:00:00.000Z");
    // The old row was written without a summary, so the migrated one has to read as an empty
    // object and not as null or a parse error.
    EXPECT_EQ(listed[0].summary(), json::object());
    const auto found = opened.database->findRecord("3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7b");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->payload, (json{{"price", "103,00"}}));
    EXPECT_EQ(found->summary(), json::object());
    EXPECT_EQ(opened.database->get("ayarlar"), (json{{"tema", "açık"}}));
    EXPECT_EQ(opened.database->recordYears(), std::vector<int>{2025});
    // The fourth argument is the summary and the fifth the payload; the listing after the
    // reopening finds {"cost": "1"} as the summary.
    opened.database->addRecord("9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d", "2025-10-02", "Gündüz", {{"cost", "1"}},
                               json::object());
  }
  // Migrated once: opening again finds the current schema and runs no step twice.
  const auto reopened = Database::open(path_);
  EXPECT_FALSE(reopened.report.recovered);
  // Both ends of the range are included: the records of 1 and 2 October are both expected, the
  // earlier one first.
  const auto listed = reopened.database->recordsBetween("2025-10-01", "2025-10-02");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].summary(), json::object());
  EXPECT_EQ(listed[1].summary(), (json{{"cost", "1"}}));
}

// A value big enough that SQLite must spill part of an unfinished write to disk.
json largeValue(int version) {
  // The fill letter follows from the version: 1 gives 'b', 2 gives 'c'. A value stitched together
  // from two writes therefore equals neither of them. Letters repeat after 26 versions, but the
  // stored number still tells such values apart.
  return {{"sürüm", version}, {"dolgu", std::string(3u * 1024u * 1024u, static_cast<char>('a' + version % 26))}};
}

#if !defined(_WIN32)  // writers killed mid-write: fork and kill
// Forks a child that runs `work` with the write end of a pipe and never returns
// to the test; the parent gets the read end.
pid_t startChild(int& reportFd, const std::function<void(int reportFd)>& work) {
  // Works through a pipe and a fork: the child reports progress on the write end, the parent
  // blocks on the read end. A failed pipe or fork gives a negative pid, so callers check for a pid
  // above zero before they read.
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  // Only the forking thread exists in the child, and an SQLite connection must not be carried
  // across a fork, so tests close their Database before they get here.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // An exception must not unwind into the child's copy of the test runner, which would then go
    // on running tests. _exit also skips exit handlers and stream flushing, so the parent's
    // buffered output is not printed twice. Status 3 marks an escaped exception.
    try {
      work(fds[1]);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent has closed its own write end by now. That lets a read return 0 once the child is
  // gone; with that end still open, the read would block forever after the child died.
  reportFd = fds[0];
  return pid;
}

// SIGKILL cannot be caught, so no destructor, rollback or checkpoint runs in the child and the
// files stay as the kill found them.
void killAndReap(pid_t pid) {
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  // Waiting matters beyond tidiness: once the child is reaped, the kernel has released its file
  // locks and the database can be opened without meeting them.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Signalling a child that has ended but is not yet reaped still succeeds, so only the status
  // shows whether the kill hit a running writer or one that had already given up.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed, status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

// Stops a child between writing and committing, kills it there, and expects the value committed
// earlier to be intact.
TEST_F(DatabaseTest, KilledInsideAWriteTransactionKeepsTheCommittedValue) {
  // The opened Database is a temporary, closed at the end of this statement and so before the
  // fork.
  Database::open(path_).database->put("ürün", largeValue(1));

  int reportFd = -1;
  const pid_t pid = startChild(reportFd, [this](int fd) {
    // The hook runs inside the open transaction. It sends one byte to tell the parent that the
    // write is under way and then does not return, so the commit cannot happen.
    const auto opened = Database::open(path_, {.beforeCommit = [fd] {
                                         (void)!::write(fd, "i", 1);
                                         // pause returns whenever a signal handler has run, hence
                                         // the loop.
                                         for (;;) ::pause();
                                       }});
    opened.database->put("ürün", largeValue(2));
  });
  ASSERT_GT(pid, 0);
  char signal = 0;
  // Blocks until the hook has reported. If the child ended earlier, the read gives 0 and the test
  // stops here instead of killing at an unknown point.
  ASSERT_EQ(::read(reportFd, &signal, 1), 1) << "the child never reached the middle of its write";
  ::close(reportFd);
  // Part of the unfinished write is on disk, so the kill interrupts real work.
  EXPECT_GT(fs::file_size(fs::path(path_) += "-wal"), 1024u * 1024u);
  killAndReap(pid);

  // Opening has to drop the uncommitted part of the log without treating it as damage, which is
  // why a recovery report would be a failure.
  const auto reopened = Database::open(path_);
  EXPECT_FALSE(reopened.report.recovered);
  EXPECT_EQ(reopened.database->get("ürün"), largeValue(1));
}

// Kills a child that overwrites one key without pause, so the kill lands at an arbitrary point of
// a write, and then checks that a single whole version is stored.
TEST_F(DatabaseTest, KilledWhileWritingRepeatedlyLeavesOneCompleteValue) {
  int reportFd = -1;
  const pid_t pid = startChild(reportFd, [this](int fd) {
    const auto opened = Database::open(path_);
    for (int version = 1;; ++version) {
      // The number is sent only after put has returned, so each number that reaches the parent
      // stands for a committed value.
      opened.database->put("ürün", largeValue(version));
      (void)!::write(fd, &version, sizeof version);
    }
  });
  ASSERT_GT(pid, 0);
  // Holds the last number read. Writes this small are atomic on a pipe, so a read never gets half
  // a number. Three rounds make sure the child is overwriting and not on its first write.
  int committed = 0;
  while (committed < 3) ASSERT_EQ(::read(reportFd, &committed, sizeof committed), sizeof committed);
  killAndReap(pid);
  ::close(reportFd);

  const auto reopened = Database::open(path_);
  EXPECT_FALSE(reopened.report.recovered);
  const auto value = reopened.database->get("ürün");
  ASSERT_TRUE(value.has_value());
  const int version = value->at("sürüm").get<int>();
  // The child runs on between the parent's last read and the kill. With 3 read, version 4 or a
  // later one may already be committed, but nothing older than 3 can be what is stored.
  EXPECT_GE(version, committed);
  // Rebuilding the value from its own version number checks all 3 MiB of it: number and filling
  // must belong to the same write.
  EXPECT_EQ(*value, largeValue(version));
}

#endif

// Each case produces a file that cannot be used, opens it, and expects the original bytes under a
// new name next to a working empty database.
TEST_F(DatabaseTest, DamagedOrNewerDatabasesAreSetAsideUntouchedAndAFreshOneWorks) {
  // The bytes follow a fixed formula, so each run gets the same file. It begins with a zero byte
  // and not with SQLite's header text, so it is not recognised as a database.
  const auto garbage = [](const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::string bytes;
    for (int i = 0; i < 8192; ++i) bytes.push_back(static_cast<char>((i * 7919) % 251));
    writeBytes(path, bytes);
    // A log beside the garbage checks that companions are moved along; the loop below compares its
    // bytes too.
    writeBytes(fs::path(path) += "-wal", "yarım kalmış günlük");
  };
  const auto truncated = [](const fs::path& path) {
    {
      const auto opened = Database::open(path);
      // Some 800 kB of values spread over many pages, so that cutting the file in half loses pages
      // the remaining half still refers to.
      for (int i = 0; i < 400; ++i) opened.database->put("kayıt-" + std::to_string(i), std::string(2000, 'v'));
    }
    // The inner scope has closed the Database, so no connection is working on the file while it is
    // cut.
    auto bytes = readBytes(path);
    bytes.resize(bytes.size() / 2);
    writeBytes(path, bytes);
  };
  const auto newer = [](const fs::path& path) {
    // The value is stored first, by a temporary that closes at once, so the file is a sound
    // database whose version number alone makes it unusable.
    Database::open(path).database->put("yeni-sürüm-verisi", "korunmalı");
    rawQuery(path, "PRAGMA user_version = 7");
  };
  // Returns a function that runs the given statements when its case comes up. It owns its copy of
  // the text, because the argument here is gone by then.
  const auto sql = [](std::string statements) {
    return [statements = std::move(statements)](const fs::path& path) {
      fs::create_directories(path.parent_path());
      rawExecute(path, statements);
    };
  };
  // SQLite opens such a file read-only: the format is newer than it can write.
  const auto newerFormat = [](const fs::path& path) {
    Database::open(path).database->put("değer", "korunmalı");
    auto bytes = readBytes(path);
    // SQLite keeps the write version of the file format at offset 18 of the header: 1 for a
    // rollback journal, 2 for WAL. A larger number allows reading only.
    bytes[18] = 3;
    writeBytes(path, bytes);
  };
  // Shared by the cases in which the version number and the tables found do not belong together:
  // tables missing, of another shape, present at version 0, or one too many.
  constexpr const char* kForeignTables =
      "Veritabanındaki tablolar Verimora PRO'nunkilerle uyuşmuyor (dosya başka bir programa ait olabilir).";
  const struct {
    const char* name;
    std::function<void(const fs::path&)> damage;
    // Only the beginning of the expected text. "Veritabanı bozuk" may be followed by details, the
    // complete sentences simply match in full.
    std::string reason;
  } cases[] = {
      {"garbage", garbage, "Veritabanı dosyası bir veritabanı olarak açılamadı (dosya bozuk ya da başka bir dosya)."},
      {"truncated", truncated, "Veritabanı bozuk"},
      {"newer", newer, "Veritabanı bu programdan daha yeni bir Verimora PRO sürümüne ait (şema sürümü 7)."},
      {"newer file format", newerFormat, "Veritabanı bu programın yazamadığı daha yeni bir SQLite biçiminde."},
      {"version 1 without tables", sql("PRAGMA user_version = 1"), kForeignTables},
      {"values table of another shape",
       sql("CREATE TABLE kv (key TEXT PRIMARY KEY, data BLOB); CREATE TABLE scenarios (id TEXT);"
           "PRAGMA user_version = 1"),
       kForeignTables},
      {"version 0 with tables", sql("PRAGMA journal_mode = WAL;" + kCurrentTables), kForeignTables},
      {"version 2 with a foreign table", sql(kCurrentTables + "CREATE TABLE fremd (x); PRAGMA user_version = 2"),
       kForeignTables},
  };

  // A date, a time and an optional counter. The counter leaves room for several files set aside
  // within the same second.
  const std::regex setAsideName(R"(verimora\.db\.damaged-\d{8}-\d{6}(-\d+)?)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from nothing, otherwise files set aside by the previous one would be found
    // too.
    fs::remove_all(dir_);
    c.damage(path_);
    const fs::path wal = fs::path(path_) += "-wal";
    // Taken before opening, as the yardstick for "untouched". The presence of a log is recorded as
    // well, because only some of the cases leave one.
    const std::string damagedBytes = readBytes(path_);
    const bool hadWal = fs::exists(wal);
    const std::string walBytes = hadWal ? readBytes(wal) : "";

    const auto opened = Database::open(path_);
    ASSERT_TRUE(opened.report.recovered);
    // rfind with start position 0 can match only at the beginning, so this is a prefix check.
    EXPECT_EQ(opened.report.reason.rfind(c.reason, 0), 0u) << opened.report.reason;
    // One short sentence for the user; SQLite's own report goes to the log.
    EXPECT_LE(opened.report.reason.size(), 120u) << opened.report.reason;
    EXPECT_EQ(opened.report.reason.find('\n'), std::string::npos) << opened.report.reason;
    // This flag is for the case where only a stray log was moved away. Here the database file
    // itself went, so it stays false.
    EXPECT_FALSE(opened.report.keptDatabase);
    const fs::path setAside = opened.report.setAsidePath;
    EXPECT_EQ(setAside.parent_path(), path_.parent_path());
    EXPECT_TRUE(std::regex_match(setAside.filename().string(), setAsideName)) << setAside;
    // Equal bytes show that the look taken at the file before the decision neither repaired it nor
    // replayed a log into it.
    EXPECT_EQ(readBytes(setAside), damagedBytes);
    // Companions travel with the file; nothing our own look created is left beside it.
    ASSERT_EQ(fs::exists(fs::path(setAside) += "-wal"), hadWal);
    if (hadWal) {
      EXPECT_EQ(readBytes(fs::path(setAside) += "-wal"), walBytes);
    }
    EXPECT_FALSE(fs::exists(fs::path(setAside) += "-shm"));

    opened.database->put("yeni", {{"çalışıyor", true}});
    EXPECT_EQ(opened.database->get("yeni"), (json{{"çalışıyor", true}}));
    EXPECT_EQ(rawQuery(path_, "PRAGMA user_version"), std::to_string(Database::kSchemaVersion));
    // The command table gets a raw pointer, so the opened Database has to outlive it. Comparing
    // the complete object below also catches a field that is added or dropped.
    const auto status =
        makeHostCommands({.productPageUrl = "https://verimora.example", .database = opened.database.get()})
            .dispatch("store_status", json::object());
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(status.result(), (json{{"path", path_.string()},
                                     {"recovered", true},
                                     {"setAsidePath", setAside.string()},
                                     {"reason", opened.report.reason},
                                     {"keptValues", false},
                                     {"keptDatabase", false},
                                     {"diskFull", false}}));
  }

  // Setting aside again never replaces the earlier copy.
  const auto countFiles = [this] {
    return std::distance(fs::directory_iterator(path_.parent_path()), fs::directory_iterator());
  };
  // Counted after the last case, so what that one left behind is part of the base and only the
  // difference matters.
  const auto filesBefore = countFiles();
  writeBytes(path_, "bozuk");
  // The opening is a temporary, so the fresh database is closed again before the next line
  // overwrites its file.
  const auto first = Database::open(path_).report.setAsidePath;
  writeBytes(path_, "yine bozuk");
  const auto second = Database::open(path_).report.setAsidePath;
  // Both openings may fall within the same second, so a name built from the time alone could
  // repeat and overwrite the first copy.
  EXPECT_NE(first, second);
  EXPECT_EQ(readBytes(first), "bozuk");
  EXPECT_EQ(readBytes(second), "yine bozuk");
  // Each round moves one file aside and puts a new one in its place, which leaves one more file
  // per round.
  EXPECT_EQ(countFiles(), filesBefore + 2);
}

// Covers damage that opening lets pass and the later check finds. The values must be carried into
// a fresh file in the running session, while the damaged file is kept for the records in it.
TEST_F(DatabaseTest, DamageAmongTheRecordsIsFoundAfterOpeningAndOnlyTheValuesMoveToTheFreshFile) {
  {
    const auto opened = Database::open(path_);
    opened.database->put("standartlar", {{"alış", "95,50"}});
    // 200 payloads of 3000 characters fill many pages, so the records table has a root page that
    // points to other pages, and hitting that root cuts off the rows below.
    for (int i = 0; i < 200; ++i) {
      opened.database->addRecord("kayıt-" + std::to_string(i), "2026-11-01", "Gündüz", json::object(),
                                 {{"not", std::string(3000, 'n')}});
    }
  }
  // Scribble over the records table's root page only: the values stay readable.
  const int root = std::stoi(rawQuery(path_, "SELECT rootpage FROM sqlite_schema WHERE name = 'records'"));
  const int pageSize = std::stoi(rawQuery(path_, "PRAGMA page_size"));
  std::string bytes = readBytes(path_);
  // Pages count from 1, so page N starts at (N - 1) * pageSize. With root 5 and pages of 4096
  // bytes the first byte changed is 4 * 4096 + 8 = 16392. The first 8 header bytes stay, so the
  // page still looks like a table page while the pointers after them are nonsense.
  for (int i = 0; i < 64; ++i) bytes[static_cast<std::size_t>((root - 1) * pageSize + 8 + i)] = '\x5a';
  writeBytes(path_, bytes);

  const auto opened = Database::open(path_);
  ASSERT_FALSE(opened.report.recovered) << "opening checks the values only";
  // Written after opening and before the check, to see that a value from the running session
  // reaches both the file set aside and the fresh one.
  opened.database->put("taslak", "bu oturumda yazıldı");
  // Built before the check and used after it. The exchange of files therefore has to happen inside
  // the same Database object, or the pointer held here would go stale.
  const auto table =
      makeHostCommands({.productPageUrl = "https://verimora.example", .database = opened.database.get()});

  const auto checked = table.dispatch("store_check", json::object());
  ASSERT_TRUE(checked.ok()) << checked.error();
  EXPECT_EQ(checked.result()["recovered"], true);
  EXPECT_EQ(checked.result()["keptValues"], true);
  EXPECT_EQ(checked.result()["reason"], "Veritabanı bozuk: bütünlük denetiminden geçmedi.");
  // The status must tell the outcome of the check too, not just what was known at opening.
  EXPECT_EQ(table.dispatch("store_status", json::object()).result(), checked.result());

  // The damaged file lies aside whole, with this session's write still in it.
  const fs::path setAside = checked.result()["setAsidePath"].get<std::string>();
  EXPECT_EQ(setAside.parent_path(), path_.parent_path());
  // Values are stored as JSON text, so the raw column carries the quotes that get() removes.
  EXPECT_EQ(rawQuery(setAside, "SELECT value FROM kv WHERE key = 'taslak'"), R"("bu oturumda yazıldı")");
  // The fresh file has the values, every one of them, and no records; it takes new work.
  EXPECT_EQ(opened.database->get("standartlar"), (json{{"alış", "95,50"}}));
  EXPECT_EQ(opened.database->get("taslak"), "bu oturumda yazıldı");
  // The widest range of four-digit years, so that no record could hide outside it.
  EXPECT_TRUE(opened.database->recordsBetween("0001-01-01", "9999-12-31").empty());
  opened.database->addRecord("yeni", "2026-11-02", "Gece", json::object(), json::object());
  EXPECT_EQ(opened.database->recordYears(), std::vector<int>{2026});
  // Read through a connection of its own: the fresh file has to be sound on disk, not only seem so
  // to the session that wrote it.
  EXPECT_EQ(rawQuery(path_, "PRAGMA quick_check"), "ok");

  // Checked once: asking again reads nothing and reports the same.
  EXPECT_EQ(table.dispatch("store_check", json::object()).result(), checked.result());
}

#if !defined(_WIN32)  // POSIX modes and another user
// A read-only file must lead to an error with its path, not to a recovery. Treating it as damaged
// would move away a perfectly good database.
TEST_F(DatabaseTest, AReadOnlyDatabaseIsRefusedAndLeftExactlyAsItWas) {
  Database::open(path_).database->put("standartlar", {{"alış", "95,50"}});
  const fs::path folder = path_.parent_path();
  ::chmod(path_.c_str(), 0444);
  // Bytes and file list are taken before the attempt, so that a file changed, renamed or left
  // behind by it shows up afterwards.
  const std::string bytes = readBytes(path_);
  const auto files = filesIn(folder);

  // Root writes through any file mode, so the opening runs in a child as an ordinary user.
  int reportFd = -1;
  const pid_t pid = startChild(reportFd, [&](int fd) {
    // Only a root process can and must give up its rights; an ordinary user is already held by the
    // file mode.
    if (::geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      // The order is essential. Ownership is changed while the process is still root, and the
      // group is dropped before the user, because afterwards the right to change it is gone. Mode
      // 0711 lets the new user pass through dir_, and owning folder and file leaves the file's
      // 0444 as the only obstacle.
      if (::chmod(dir_.c_str(), 0711) != 0 || ::chown(folder.c_str(), kNobody, kNobody) != 0 ||
          ::chown(path_.c_str(), kNobody, kNobody) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(4);
      }
    }
    // Sent unchanged if opening succeeds, so the parent's text comparison fails with a clear word
    // instead of an empty string.
    std::string text = "opened";
    try {
      Database::open(path_);
    } catch (const DatabaseError& e) {
      text = e.what();
    }
    (void)!::write(fd, text.data(), text.size());
  });
  ASSERT_GT(pid, 0);
  std::string text;
  char buffer[256];
  // Collects pieces until the child closes its end, since the message can be longer than the
  // buffer. Reading comes before waitpid, so the child cannot get stuck on a full pipe while the
  // parent waits for its exit.
  for (ssize_t n; (n = ::read(reportFd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(reportFd);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Tells a child that could not do its work from one that reported a result: status 3 is an
  // unexpected exception, 4 a failure to switch users.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed, status " << status;

  EXPECT_EQ(text, "Veritabanına yazılamıyor: " + path_.string() + " (dosya salt okunur)");
  EXPECT_EQ(readBytes(path_), bytes);
  // An unchanged list means no -wal, -shm or set-aside file was left, although the folder itself
  // was writable.
  EXPECT_EQ(filesIn(folder), files);
}

#endif

// SQLite ties a log to a database by its name alone. Each case puts a valid log of some other
// database beside the user's file; opening has to recognise it, move it away and leave the
// database byte for byte as it was.
TEST_F(DatabaseTest, ALogFileThatIsNotTheDatabasesOwnIsSetAsideAndNeverReplayed) {
  // Same file name in a sibling folder, so its log can be copied over under the name SQLite looks
  // for.
  const fs::path other = dir_ / "başka" / "verimora.db";
  const fs::path log = fs::path(path_) += "-wal";
  // The user's database: 200 values, closed cleanly, so no log of its own lies beside it.
  const auto makeDatabase = [this] {
    // Removes the whole folder, including logs set aside by the previous case.
    fs::remove_all(path_.parent_path());
    const auto opened = Database::open(path_);
    for (int i = 0; i < 200; ++i) opened.database->put("değer-" + std::to_string(i), std::string(2000, 'd'));
  };
  // Builds one transaction, so all rows reach the log under a single commit. Each value is a
  // quoted JSON string of 3000 letters, and the three values per row rely on kv having exactly
  // three columns.
  const auto manyRows = [](int rows) {
    std::string sql = "BEGIN;";
    for (int i = 0; i < rows; ++i) {
      sql += "INSERT INTO kv VALUES ('başka-" + std::to_string(i) + "', '\"" + std::string(3000, 'b') + "\"', 't');";
    }
    return sql + "COMMIT;";
  };
  const struct {
    const char* name;
    std::function<void()> makeOtherLog;  // leaves a log beside `other`
  } cases[] = {
      // Replayed, it would cut the file down to the other database's few pages.
      {"a smaller database",
       [&] {
         // The temporary closes the other database before leaveLog adds a single commit to it,
         // which makes for a short log.
         Database::open(other).database->put("başka", 1);
         leaveLog(other, "INSERT INTO kv VALUES ('sonra', '2', 't')");
       }},
      // Its log holds every page of a database larger than the user's.
      {"a whole larger database in its log",
       [&] { leaveLog(other, kCurrentTables + manyRows(400) + "PRAGMA user_version = 2;"); }},
      {"another page size",
       [&] {
         // The page size can only be chosen before the first table exists and not any more in WAL
         // mode. Hence the tables are made by a connection of their own, and leaveLog switches to
         // WAL afterwards.
         rawExecute(other, "PRAGMA page_size = 1024;" + kCurrentTables);
         leaveLog(other, manyRows(20) + "PRAGMA user_version = 2;");
       }},
      // Only opening shows it: a copy of the user's file that went its own way.
      {"a copy of the database that changed its tables",
       [&] {
         // Page size and most of the content agree with the user's file, so the log passes for its
         // own until the tables are looked at: it drops scenarios and adds a foreign table.
         fs::copy_file(path_, other);
         leaveLog(other, "DROP TABLE scenarios; CREATE TABLE başka (x);");
       }},
  };
  // The word before the time says why a log was moved: unrelated here, orphan further down where
  // the database is missing.
  const std::regex asideName(R"(verimora\.db-wal\.unrelated-\d{8}-\d{6}(-\d+)?)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs before the case's own step, because the last case copies this fresh file.
    makeDatabase();
    fs::remove_all(other.parent_path());
    fs::create_directories(other.parent_path());
    c.makeOtherLog();
    // Only the log is copied. Neither the other database nor its shared-memory file comes along.
    fs::copy_file(fs::path(other) += "-wal", log);
    const std::string databaseBytes = readBytes(path_);
    const std::string logBytes = readBytes(log);

    const auto opened = Database::open(path_);
    // Recovered together with keptDatabase means that something was set aside, but not the user's
    // data.
    EXPECT_TRUE(opened.report.recovered);
    EXPECT_TRUE(opened.report.keptDatabase);
    EXPECT_EQ(opened.report.reason, "Veri dosyasının yanındaki günlük dosyası (-wal) bu veri dosyasına ait değil.");
    const fs::path aside = opened.report.setAsidePath;
    EXPECT_EQ(aside.parent_path(), path_.parent_path());
    EXPECT_TRUE(std::regex_match(aside.filename().string(), asideName)) << aside;
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not megabytes of
    // binary content.
    EXPECT_TRUE(readBytes(aside) == logBytes) << "the log set aside differs from the one found";
    EXPECT_TRUE(readBytes(path_) == databaseBytes) << "the database file was changed";
    for (int i = 0; i < 200; ++i) {
      // ASSERT stops at the first lost value; 200 similar failures would add nothing.
      ASSERT_EQ(opened.database->get("değer-" + std::to_string(i)), std::string(2000, 'd')) << i;
    }
    EXPECT_EQ(opened.database->get("başka-0"), std::nullopt);
    // The working copy made while opening has to be gone once the opening is finished.
    for (const auto& name : filesIn(path_.parent_path())) EXPECT_EQ(name.find("before-opening"), std::string::npos);
    const auto status =
        makeHostCommands({.productPageUrl = "https://verimora.example", .database = opened.database.get()})
            .dispatch("store_status", json::object());
    EXPECT_EQ(status.result()["keptDatabase"], true);
  }

  // Without its database the log is set aside, not deleted, and a fresh database starts.
  makeDatabase();
  fs::remove_all(other.parent_path());
  fs::create_directories(other.parent_path());
  leaveLog(other, kCurrentTables + manyRows(20) + "PRAGMA user_version = 2;");
  // Takes away the database alone, after makeDatabase has set up the folder, and the log is then
  // put where nothing owns it.
  fs::remove(path_);
  fs::copy_file(fs::path(other) += "-wal", log);
  const std::string logBytes = readBytes(log);
  const auto opened = Database::open(path_);
  EXPECT_TRUE(opened.report.recovered);
  // There was no database to keep, so the flag is false although, as in the cases above, only a
  // log was moved.
  EXPECT_FALSE(opened.report.keptDatabase);
  EXPECT_EQ(opened.report.reason, "Veri dosyası yoktu, yanında yalnızca günlük dosyası bulundu.");
  const fs::path aside = opened.report.setAsidePath;
  EXPECT_TRUE(std::regex_match(aside.filename().string(), std::regex(R"(verimora\.db-wal\.orphan-\d{8}-\d{6})")))
      << aside;
  EXPECT_TRUE(readBytes(aside) == logBytes) << "the log set aside differs from the one found";
  // The log is whole: beside a copy of its own database it gives back its 20 values.
  fs::remove(fs::path(other) += "-wal");
  fs::copy_file(aside, fs::path(other) += "-wal");
  // leaveLog created the tables and the rows in WAL mode, so they exist only in the log. The count
  // of 20 can come from nowhere but the file that was set aside.
  EXPECT_EQ(rawQuery(other, "SELECT count(*) FROM kv"), "20");
  opened.database->put("yeni", true);
  EXPECT_EQ(opened.database->get("yeni"), json(true));
}

#if !defined(_WIN32)  // another program held open by a forked child
// The counterpart of the stray logs: here the log belongs to a program that is still running.
// Moving it away would split the database between two processes, so opening has to join in and
// read through it.
TEST_F(DatabaseTest, TheLiveLogOfAnotherProgramUsingTheDatabaseIsLeftToIt) {
  {
    const auto opened = Database::open(path_);
    for (int i = 0; i < 200; ++i) opened.database->put("değer-" + std::to_string(i), std::string(2000, 'd'));
  }
  int reportFd = -1;
  const pid_t pid = startChild(reportFd, [this](int fd) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(platform::utf8Path(path_).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      ::_exit(4);
    // Compacting without a checkpoint leaves a log that shrinks the file, which a leftover never does.
    if (sqlite3_exec(raw, "PRAGMA wal_autocheckpoint = 0; DELETE FROM kv WHERE key <> 'değer-0'; VACUUM;", nullptr,
                     nullptr, nullptr) != SQLITE_OK) {
      ::_exit(5);
    }
    (void)!::write(fd, "h", 1);
    // Keeps the connection open, and with it the locks and the shared memory by which SQLite shows
    // that the log is in use.
    for (;;) ::pause();
  });
  ASSERT_GT(pid, 0);
  char held = 0;
  // The byte arrives only after the compaction has committed, so the opening below is sure to meet
  // the finished log. A child that exits with 4 or 5 gives 0 here.
  ASSERT_EQ(::read(reportFd, &held, 1), 1) << "the other program never got the database open";
  ::close(reportFd);

  const auto opened = Database::open(path_);
  EXPECT_FALSE(opened.report.recovered) << opened.report.reason;
  EXPECT_EQ(opened.database->get("değer-0"), std::string(2000, 'd'));
  // The deletion exists only in the log, so not finding this key shows that the log was really
  // read and not just left in place.
  EXPECT_FALSE(opened.database->get("değer-1").has_value()) << "the other program's deletion is not seen";
  killAndReap(pid);
}

#endif

// The ordinary case after a crash: the log matches its database, so its commit must be taken in
// without any report to the user.
TEST_F(DatabaseTest, ItsOwnLogIsReplayedAfterACrash) {
  Database::open(path_).database->put("önce", 1);
  leaveLog(path_, "INSERT INTO kv VALUES ('sonra', '2', 't')");
  // Guards the test itself. Without a log on disk the rest would pass without showing a replay.
  ASSERT_GT(fs::file_size(fs::path(path_) += "-wal"), 0u);
  const auto opened = Database::open(path_);
  EXPECT_FALSE(opened.report.recovered) << opened.report.reason;
  EXPECT_EQ(opened.database->get("önce"), json(1));
  // The raw statement stored the text 2, which parses as a JSON number and so equals json(2), not
  // a string.
  EXPECT_EQ(opened.database->get("sonra"), json(2));
}

// A stop in the middle of an earlier opening can leave its copy of the file behind.
TEST_F(DatabaseTest, ALeftoverCopyFromAnEarlierOpeningNeverStopsTheLogsReplay) {
  Database::open(path_).database->put("önce", 1);
  leaveLog(path_, "INSERT INTO kv VALUES ('sonra', '2', 't')");
  // The same name part that the stray-log test looks for afterwards. The leftover holds nonsense,
  // so it must be neither trusted as a copy nor allowed to block the making of a new one.
  const fs::path leftover = fs::path(path_) += ".before-opening";
  writeBytes(leftover, "yarım kalmış kopya");
  const auto opened = Database::open(path_);
  EXPECT_FALSE(opened.report.recovered) << opened.report.reason;
  EXPECT_EQ(opened.database->get("sonra"), json(2));
  EXPECT_FALSE(fs::exists(leftover));
}

#if !defined(_WIN32)  // errno's words and a named pipe
// Three paths where a database can be neither opened nor replaced. Each has to end in a
// DatabaseError with the exact text, with the obstacle still in place.
TEST_F(DatabaseTest, NoUsableDatabaseThrowsWithTheSystemReasonAndTouchesNothing) {
  fs::create_directories(dir_);
  const struct {
    const char* name;
    fs::path path;
    // Creates the obstacle just before its case runs.
    std::function<void()> prepare;
    std::string text;
  } cases[] = {
      {"folder is a file", dir_ / "dosya" / "verimora.db", [this] { writeBytes(dir_ / "dosya", "x"); },
       // The system's own words, in the language of the process's locale.
       "Veri klasörü oluşturulamadı: " + (dir_ / "dosya").string() + ": " + std::generic_category().message(ENOTDIR)},
      {"database is a folder", dir_ / "klasör" / "verimora.db",
       [this] { fs::create_directories(dir_ / "klasör" / "verimora.db" / "içerik"); },
       "Veritabanı açılamadı: " + (dir_ / "klasör" / "verimora.db").string() + " bir klasör, veritabanı dosyası değil"},
      // Reading a pipe would wait for a writer forever.
      {"database is a pipe", dir_ / "boru" / "verimora.db",
       [this] {
         fs::create_directories(dir_ / "boru");
         ::mkfifo((dir_ / "boru" / "verimora.db").c_str(), 0600);
       },
       "Veritabanı açılamadı: " + (dir_ / "boru" / "verimora.db").string() +
           " sıradan bir dosya değil (örneğin bir boru ya da aygıt)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    try {
      Database::open(c.path);
      // Reached only if opening returns. An exception of another type is not caught here and fails
      // the test as well.
      ADD_FAILURE() << "opening should have failed";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
  // Checked after all the cases: the file, the folder with its content and the pipe are still what
  // prepare made them.
  EXPECT_EQ(readBytes(dir_ / "dosya"), "x");
  EXPECT_TRUE(fs::is_directory(dir_ / "klasör" / "verimora.db" / "içerik"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "boru" / "verimora.db"));
}

#endif

// Sends good and bad arguments through the command table, then asks for the status, and finally
// runs the same commands on a table without a database.
TEST_F(DatabaseTest, StoreCommandsCheckTheirArguments) {
  const auto opened = Database::open(path_);
  const auto table =
      makeHostCommands({.productPageUrl = "https://verimora.example", .database = opened.database.get()});
  const std::string longestKey = repeated("ğ", Database::kMaxKeyCharacters);
  // One character over the limit. "ğ" takes two bytes, so 200 of them must pass at 400 bytes while
  // 201 are refused.
  const std::string tooLongKey = longestKey + "ğ";
  // A text value's JSON carries two quotes around it.
  const json largestValue = std::string(Database::kMaxValueBytes - 2, 'x');
  const json tooLargeValue = std::string(Database::kMaxValueBytes - 1, 'x');
  const json settings = {{"tema", "açık"}, {"gösterme", {"rehber"}}, {"oran", 0.725}};

  // The rows run in order on one store and build on each other: "ayarlar" is written, read,
  // deleted and then read as null. The last row reads "büyük" again to show that the refused
  // oversized write left the earlier value alone.
  const struct {
    const char* name;
    json args;
    bool ok;
    json result;  // the result when ok, else the rejection text
  } cases[] = {
      {"store_put", {{"key", "ayarlar"}, {"value", settings}}, true, nullptr},
      {"store_get", {{"key", "ayarlar"}}, true, settings},
      {"store_get", {{"key", "yok"}}, true, nullptr},
      {"store_put", {{"key", longestKey}, {"value", nullptr}}, true, nullptr},
      {"store_put", {{"key", "büyük"}, {"value", largestValue}}, true, nullptr},
      {"store_delete", {{"key", "ayarlar"}}, true, nullptr},
      {"store_get", {{"key", "ayarlar"}}, true, nullptr},
      {"store_delete", {{"key", "ayarlar"}}, true, nullptr},
      {"store_get", json::array({"ayarlar"}), false, "Komutun bağımsız değişkenleri bir nesne olmalı"},
      {"store_put", "ayarlar", false, "Komutun bağımsız değişkenleri bir nesne olmalı"},
      {"store_get", json::object(), false, "Anahtar (\"key\") eksik"},
      {"store_delete", {{"anahtar", "ayarlar"}}, false, "Anahtar (\"key\") eksik"},
      {"store_get", {{"key", 5}}, false, "Anahtar (\"key\") metin olmalı"},
      {"store_put", {{"key", nullptr}, {"value", 1}}, false, "Anahtar (\"key\") metin olmalı"},
      {"store_delete", {{"key", {"a"}}}, false, "Anahtar (\"key\") metin olmalı"},
      {"store_put", {{"key", "ayarlar"}}, false, "Değer (\"value\") eksik"},
      {"store_put", {{"key", ""}, {"value", 1}}, false, "Anahtar boş olamaz"},
      {"store_get", {{"key", ""}}, false, "Anahtar boş olamaz"},
      {"store_get", {{"key", tooLongKey}}, false, "Anahtar en fazla 200 karakter olabilir"},
      {"store_put", {{"key", "büyük"}, {"value", tooLargeValue}}, false, "Değer en fazla 16 MiB JSON metni olabilir"},
      {"store_get", {{"key", "büyük"}}, true, largestValue},
  };
  for (const auto& c : cases) {
    const auto reply = table.dispatch(c.name, c.args);
    // Cut to 80 bytes because some of the arguments are as long as the value limit itself.
    const std::string label = std::string(c.name) + " " + c.args.dump().substr(0, 80);
    // ASSERT, so that the result of a failed reply or the error of a good one is not read below.
    ASSERT_EQ(reply.ok(), c.ok) << label << ": " << reply.error();
    if (c.ok) {
      EXPECT_EQ(reply.result(), c.result) << label;
    } else {
      EXPECT_EQ(reply.error(), c.result.get<std::string>()) << label;
    }
  }

  const auto status = table.dispatch("store_status", json::object());
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.result(), (json{{"path", path_.string()},
                                   {"recovered", false},
                                   {"setAsidePath", ""},
                                   {"reason", ""},
                                   {"keptValues", false},
                                   {"keptDatabase", false},
                                   {"diskFull", false}}));
  // On a healthy database the check finds nothing to report and answers exactly like the status.
  EXPECT_EQ(table.dispatch("store_check", json::object()).result(), status.result());

  const auto withoutDatabase = makeHostCommands({});
  for (const char* name : {"store_get", "store_put", "store_delete", "store_status", "store_check"}) {
    // Key and value are fine by themselves, so the refusal can only come from the missing
    // database.
    const auto reply = withoutDatabase.dispatch(name, {{"key", "ayarlar"}, {"value", 1}});
    EXPECT_FALSE(reply.ok()) << name;
    EXPECT_EQ(reply.error(), "Veri deposu açık değil") << name;
  }
}

#if !defined(_WIN32)  // the server as a POSIX child
// A running verimora-serve: its page address, and a clean stop.
class ServeProcess {
 public:
  // Starts the server with its standard output on a pipe and blocks until the first line, taken as
  // the page address, has arrived. If pipe or spawn fails, or the server ends without printing,
  // address_ lacks a usable address and the tests' check of its beginning fails.
  explicit ServeProcess(const fs::path& dataDir) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end becomes the child's standard output and the read end is closed there, since
    // only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Kept in a variable because argv below stores a pointer into it, which has to stay valid
    // until the spawn.
    const std::string dir = dataDir.string();
    // Port 0 leaves the choice of a free port to the system, so parallel runs do not collide; the
    // real one is learned from the printed address. The list has to end with a null pointer.
    const char* argv[] = {VERIMORA_SERVE_PROGRAM, "--port", "0", "--data-dir", dir.c_str(), nullptr};
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Reads byte by byte so as to stop exactly at the line end. Waiting for the end of the stream
    // would block for as long as the server runs.
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  // Keeps a server from outliving a test that a failed ASSERT ended early. After an explicit
  // stop() pid_ is -1 and nothing is signalled.
  ~ServeProcess() {
    if (pid_ > 0) stop();
  }
  // A copy would hold the same pid and stop the process a second time.
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  // Invokes a command the way the page does, from the server's own origin.
  json invoke(const std::string& name, const json& args) {
    const std::string origin = address_.substr(0, address_.size() - 1);
    httplib::Client client(origin);
    const auto reply = client.Post("/__host/invoke", {{"Origin", origin}}, json{{"name", name}, {"args", args}}.dump(),
                                   "application/json");
    // No connection gives an ordinary refusal object, so the caller's comparison fails readably
    // instead of dereferencing an empty reply.
    return reply ? json::parse(reply->body) : json{{"ok", false}, {"error", "yanıt yok"}};
  }

  // Stops the server as a terminal would; returns its exit status.
  int stop() {
    ::kill(pid_, SIGTERM);
    // pid_ is set to -1 in the same step that waits, so the destructor does not signal a number
    // the system may have given to another process. Death by a signal is returned as shells do it:
    // SIGTERM, number 15, gives 143, so 0 stands for a clean exit alone.
    int status = 0;
    ::waitpid(std::exchange(pid_, -1), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// Two server processes share only the data folder, so the value the second one returns must have
// come from disk.
TEST_F(DatabaseTest, AValuePutThroughTheServerSurvivesARestart) {
  const json value = {{"bütün-tavuk", {{"alış", "87.50"}, {"verim", 0.725}}}};
  {
    ServeProcess serve(dir_);
    ASSERT_TRUE(serve.address().starts_with("http://127.0.0.1:")) << serve.address();
    EXPECT_EQ(serve.invoke("store_put", {{"key", "standartlar"}, {"value", value}}),
              (json{{"ok", true}, {"result", nullptr}}));
    // Zero also shows that the server handles the terminate signal itself; killed by it, the
    // result would be 143.
    EXPECT_EQ(serve.stop(), 0);
  }
  ServeProcess restarted(dir_);
  EXPECT_EQ(restarted.invoke("store_get", {{"key", "standartlar"}}), (json{{"ok", true}, {"result", value}}));
  const auto status = restarted.invoke("store_status", json::object());
  // The server puts the file directly into its data folder, without the subfolder that path_ has.
  EXPECT_EQ(status["result"]["path"], (dir_ / "verimora.db").string());
  EXPECT_EQ(status["result"]["recovered"], false);
  EXPECT_EQ(restarted.stop(), 0);
}

#endif

// Follows one key through every kind of write, with another key in between, and demands that the
// versions rise across the whole store. A page holding an old version then cannot mistake a later
// value for the one it read.
TEST_F(DatabaseTest, EveryWriteGetsAVersionThatNoEarlierWriteHad) {
  auto opened = Database::open(path_);
  Database& database = *opened.database;
  // Version 0 stands for "nothing stored" and goes with an empty value.
  EXPECT_EQ(database.getVersioned("standartlar").version, 0);
  EXPECT_FALSE(database.getVersioned("standartlar").value.has_value());

  // Versions in the order they were read. Whichever key is read next has to lie above the last
  // one.
  std::vector<std::int64_t> seen;
  // Reads the key, checks value and version, and records the version. Since each call compares
  // with the one before, it has to follow directly on the write it is meant to check.
  const auto expectNew = [&](std::string_view key, const json& value, const char* how) {
    const auto read = database.getVersioned(key);
    ASSERT_TRUE(read.value.has_value()) << how;
    EXPECT_EQ(*read.value, value) << how;
    if (!seen.empty()) {
      EXPECT_GT(read.version, seen.back()) << how;
    }
    EXPECT_GT(read.version, 1) << how << ": 1 is for values written before versions";
    seen.push_back(read.version);
  };
  // Expecting 0 means "write only if nothing is stored", so this is a first write that cannot
  // overwrite anyone.
  ASSERT_TRUE(database.putIfVersion("standartlar", {{"alış", "103"}}, 0).written);
  expectNew("standartlar", {{"alış", "103"}}, "conditional write");
  database.put("standartlar", {{"alış", "104"}});
  expectNew("standartlar", {{"alış", "104"}}, "plain write");
  // Writing an equal value still counts as a write. A version that stood still here would hide it
  // from another holder of the old number.
  database.put("standartlar", {{"alış", "104"}});
  expectNew("standartlar", {{"alış", "104"}}, "the same value again");
  database.put("tercihler", true);
  expectNew("tercihler", true, "another key");
  // Removed and written again: the key never gets back a version a page may still hold.
  ASSERT_TRUE(database.remove("standartlar"));
  EXPECT_EQ(database.getVersioned("standartlar").version, 0);
  ASSERT_TRUE(database.putIfVersion("standartlar", {{"alış", "103"}}, 0).written);
  expectNew("standartlar", {{"alış", "103"}}, "written again after removal");
  // The last version recorded belongs to this key, so the conditional removal matches and goes
  // through.
  ASSERT_TRUE(database.removeIfVersion("standartlar", seen.back()).written);
  database.put("standartlar", {{"alış", "103"}});
  expectNew("standartlar", {{"alış", "103"}}, "written again after a conditional removal");

  // Statements of their own (a restore deletes and inserts, a recovery inserts) get versions too.
  rawExecute(path_,
             "BEGIN; DELETE FROM kv WHERE key = 'standartlar';"
             "INSERT INTO kv VALUES ('standartlar', '{\"alış\":\"105\"}', 't'); COMMIT;");
  expectNew("standartlar", {{"alış", "105"}}, "deleted and inserted by another statement");
  // The statement sets only the value and says nothing of a version, and still the next read has
  // to show a new one.
  rawExecute(path_, "UPDATE kv SET value = '{\"alış\":\"106\"}' WHERE key = 'standartlar'");
  expectNew("standartlar", {{"alış", "106"}}, "updated by another statement");
  rawExecute(path_, "DELETE FROM kv WHERE key = 'tercihler'");
  EXPECT_EQ(database.getVersioned("tercihler").version, 0);

  // The versions outlive the program.
  const auto last = seen.back();
  // Closes the file before it is opened again, so the versions below are read from disk.
  opened.database.reset();
  const auto reopened = Database::open(path_);
  EXPECT_FALSE(reopened.report.recovered) << reopened.report.reason;
  EXPECT_EQ(reopened.database->getVersioned("standartlar").version, last);
  reopened.database->put("tercihler", false);
  // The counting goes on from where it stood. Starting afresh after a restart would hand out
  // numbers that pages may still hold.
  EXPECT_GT(reopened.database->getVersioned("tercihler").version, last);
}

// Sets up two versions of a value, then tries writes and removals that expect anything but the
// current one. A refusal must change nothing and bring back the stored value and version, so the
// caller can merge without a second read.
TEST_F(DatabaseTest, AWriteExpectingAnOlderVersionChangesNothingAndGetsWhatIsStored) {
  const auto opened = Database::open(path_);
  Database& database = *opened.database;
  const json first = {{"bütün", {{"alış", "103"}, {"ağırlık", "2,450"}}}};
  const json second = {{"bütün", {{"alış", "110"}, {"ağırlık", "2,450"}}}};
  const auto v1 = database.putIfVersion("standartlar", first, 0);
  ASSERT_TRUE(v1.written);
  EXPECT_FALSE(v1.stored.value.has_value()) << "a write does not send back what it wrote";
  // Uses the version that the first write returned, so a chain of writes needs no read in between.
  const auto v2 = database.putIfVersion("standartlar", second, v1.stored.version);
  ASSERT_TRUE(v2.written);

  // None of these writes may succeed, so all of them run against the same stored state and their
  // order does not matter.
  const struct {
    const char* name;
    std::function<VersionedWrite()> write;
  } stale[] = {
      {"put expecting the older version",
       [&] {
         return database.putIfVersion("standartlar", {{"başka", 1}}, v1.stored.version);
       }},
      {"put expecting nothing kept",
       [&] {
         return database.putIfVersion("standartlar", {{"başka", 1}}, 0);
       }},
      {"put expecting a version never handed out",
       [&] {
         // A number above the current one is refused as well: the comparison is for equality and
         // not "at least as new".
         return database.putIfVersion("standartlar", {{"başka", 1}}, v2.stored.version + 1);
       }},
      {"removal expecting the older version",
       [&] { return database.removeIfVersion("standartlar", v1.stored.version); }},
      {"removal expecting nothing kept", [&] { return database.removeIfVersion("standartlar", 0); }},
  };
  for (const auto& c : stale) {
    const auto outcome = c.write();
    EXPECT_FALSE(outcome.written) << c.name;
    EXPECT_EQ(outcome.stored.version, v2.stored.version) << c.name;
    EXPECT_EQ(outcome.stored.value, std::optional<json>(second)) << c.name;
    // A separate read, because the refusal could report the right value and still have altered the
    // store.
    const auto read = database.getVersioned("standartlar");
    EXPECT_EQ(read.value, std::optional<json>(second)) << c.name;
    EXPECT_EQ(read.version, v2.stored.version) << c.name;
  }

  // Removed meanwhile: the stale writer learns that nothing is kept.
  ASSERT_TRUE(database.removeIfVersion("standartlar", v2.stored.version).written);
  // The version expected was once right, but the key is gone. The write must not bring the value
  // back; it reports version 0 and no value.
  const auto gone = database.putIfVersion("standartlar", first, v2.stored.version);
  EXPECT_FALSE(gone.written);
  EXPECT_EQ(gone.stored.version, 0);
  EXPECT_FALSE(gone.stored.value.has_value());
  EXPECT_FALSE(database.getVersioned("standartlar").value.has_value());
  EXPECT_TRUE(database.removeIfVersion("hiç-yazılmadı", 0).written) << "nothing to remove is no conflict";
}

TEST_F(DatabaseTest, AVersionTwoDatabaseMigratesAndItsValuesCountAsVersionOne) {
  fs::create_directories(path_.parent_path());
  // The tables from kCurrentTables, marked as version 2, hold values with no version of their own.
  // Migration has to give these version 1, below anything a later write receives.
  rawExecute(path_, "PRAGMA journal_mode = WAL;" + kCurrentTables +
                        "INSERT INTO kv VALUES ('standards.working', '{\"version\":1}', '2025-10-01T21:00:00.000Z');"
                        "INSERT INTO kv VALUES ('preferences.lastSection', '\"whole\"', '2025-10-01T21:00:00.000Z');"
                        "PRAGMA user_version = 2;");
  {
    const auto opened = Database::open(path_);
    EXPECT_FALSE(opened.report.recovered) << opened.report.reason;
    EXPECT_EQ(rawQuery(path_, "PRAGMA user_version"), std::to_string(Database::kSchemaVersion));
    const auto working = opened.database->getVersioned("standards.working");
    EXPECT_EQ(working.value, std::optional<json>(json{{"version", 1}}));
    EXPECT_EQ(working.version, 1);
    EXPECT_EQ(opened.database->get("preferences.lastSection"), json("whole"));
    // Zero claims that nothing is stored. A migrated value counts as stored, so this write is
    // refused, while the next one with 1 succeeds.
    EXPECT_FALSE(opened.database->putIfVersion("standards.working", {{"version", 2}}, 0).written);
    const auto written = opened.database->putIfVersion("standards.working", {{"version", 2}}, 1);
    ASSERT_TRUE(written.written);
    EXPECT_GT(written.stored.version, 1);
    // Versions belong to a single key: writing one must not touch the other.
    EXPECT_EQ(opened.database->getVersioned("preferences.lastSection").version, 1) << "untouched";
  }
  // Migrated once: opening again finds this program's tables and keeps the versions.
  const auto reopened = Database::open(path_);
  EXPECT_FALSE(reopened.report.recovered) << reopened.report.reason;
  EXPECT_EQ(reopened.database->getVersioned("standards.working").value, std::optional<json>(json{{"version", 2}}));
  EXPECT_GT(reopened.database->getVersioned("standards.working").version, 1);
}

// The same rules seen through the commands: without expectedVersion a write answers null as
// before, with it the answer is either the new version or a conflict carrying what is stored.
TEST_F(DatabaseTest, StoreCommandsTellVersionsAndAnswerAStaleWriteWithWhatIsStored) {
  const auto opened = Database::open(path_);
  const auto table =
      makeHostCommands({.productPageUrl = "https://verimora.example", .database = opened.database.get()});
  // Unwraps replies that must succeed. A conflict is one of these: it comes back as a result and
  // not as an error.
  const auto call = [&](const char* name, const json& args) {
    const auto reply = table.dispatch(name, args);
    EXPECT_TRUE(reply.ok()) << name << " " << args.dump() << ": " << reply.error();
    return reply.ok() ? reply.result() : json();
  };
  const json mine = {{"whole", {{"buyPrice", "103"}}}};
  const json theirs = {{"whole", {{"buyPrice", "110"}}}};

  EXPECT_EQ(call("store_read", {{"key", "standards.working"}}), (json{{"value", nullptr}, {"version", 0}}));
  const auto v1 = call("store_put", {{"key", "standards.working"}, {"value", mine}, {"expectedVersion", 0}});
  ASSERT_TRUE(v1.contains("version")) << v1.dump();
  EXPECT_EQ(v1.size(), 1u) << v1.dump();
  EXPECT_EQ(call("store_read", {{"key", "standards.working"}}), (json{{"value", mine}, {"version", v1["version"]}}));
  // Another writer, without a version, as the pages did before.
  EXPECT_EQ(call("store_put", {{"key", "standards.working"}, {"value", theirs}}), nullptr);
  // The write without a version has to raise it too, or the page holding v1 would not notice the
  // change.
  const auto v2 = call("store_read", {{"key", "standards.working"}})["version"];
  EXPECT_GT(v2.get<std::int64_t>(), v1["version"].get<std::int64_t>());
  EXPECT_EQ(call("store_get", {{"key", "standards.working"}}), theirs);

  // One expected answer serves both the stale put and the stale delete.
  const json conflict = {{"conflict", true}, {"value", theirs}, {"version", v2}};
  EXPECT_EQ(call("store_put", {{"key", "standards.working"}, {"value", mine}, {"expectedVersion", v1["version"]}}),
            conflict);
  EXPECT_EQ(call("store_delete", {{"key", "standards.working"}, {"expectedVersion", v1["version"]}}), conflict);
  EXPECT_EQ(call("store_get", {{"key", "standards.working"}}), theirs);
  // After a successful removal nothing is stored, which is told as version 0, just as store_read
  // does.
  EXPECT_EQ(call("store_delete", {{"key", "standards.working"}, {"expectedVersion", v2}}), (json{{"version", 0}}));
  // The version was current until the removal. The conflict now carries null and 0, so the caller
  // learns that the key is gone and not changed.
  EXPECT_EQ(call("store_put", {{"key", "standards.working"}, {"value", mine}, {"expectedVersion", v2}}),
            (json{{"conflict", true}, {"value", nullptr}, {"version", 0}}));
  // Null is a value that can be stored, so the key gets a version above zero even though its value
  // looks like that of a missing key.
  const auto v3 = call("store_put", {{"key", "standards.working"}, {"value", nullptr}, {"expectedVersion", 0}});
  EXPECT_GT(v3["version"].get<std::int64_t>(), v2.get<std::int64_t>());
  // A kept null is told apart from nothing by its version.
  EXPECT_EQ(call("store_read", {{"key", "standards.working"}}), (json{{"value", nullptr}, {"version", v3["version"]}}));

  constexpr const char* kBadVersion = "Beklenen sürüm (\"expectedVersion\") sıfır ya da pozitif bir tam sayı olmalı";
  // Negative, fractional, text, null, boolean and larger than a signed 64-bit integer. An explicit
  // null is refused too, so it does not pass for a missing expectedVersion and turn into an
  // unconditional write.
  for (const json& bad : {json(-1), json(1.5), json("3"), json(nullptr), json(true), json(UINT64_MAX)}) {
    for (const char* name : {"store_put", "store_delete"}) {
      const auto reply = table.dispatch(name, {{"key", "standards.working"}, {"value", 1}, {"expectedVersion", bad}});
      EXPECT_FALSE(reply.ok()) << name << " " << bad.dump();
      EXPECT_EQ(reply.error(), kBadVersion) << name << " " << bad.dump();
    }
  }
  // Still the version of the stored null, so none of the refused commands has written or deleted
  // anything.
  EXPECT_EQ(call("store_read", {{"key", "standards.working"}})["version"], v3["version"]) << "nothing was written";
  EXPECT_EQ(table.dispatch("store_read", json::object()).error(), "Anahtar (\"key\") eksik");
  EXPECT_EQ(makeHostCommands({}).dispatch("store_read", {{"key", "a"}}).error(), "Veri deposu açık değil");
}

#if !defined(_WIN32)  // the server as a POSIX child
// Another program on the same file, as another computer sharing the database will be.
TEST_F(DatabaseTest, TheServerAndAnotherWriterOfItsDatabaseNeverOverwriteEachOthersNewerValue) {
  ServeProcess serve(dir_);
  ASSERT_TRUE(serve.address().starts_with("http://127.0.0.1:")) << serve.address();
  // Opens the very file the server is using, so two processes have separate connections to one
  // database.
  const auto other = Database::open(dir_ / "verimora.db");
  ASSERT_FALSE(other.report.recovered) << other.report.reason;
  const json key = "standards.working";

  const auto read = serve.invoke("store_read", {{"key", key}});
  ASSERT_EQ(read["ok"], true) << read.dump();
  // Nothing is stored yet, so the server and the other writer both start from version 0.
  const auto seen = read["result"]["version"].get<std::int64_t>();
  const json theirs = {{"whole", {{"weight", "2,600"}}}};
  // The other program writes between the server's read and its write, which makes the version the
  // page holds out of date.
  const auto written = other.database->putIfVersion("standards.working", theirs, seen);
  ASSERT_TRUE(written.written);
  const json mine = {{"whole", {{"buyPrice", "99"}}}};
  EXPECT_EQ(
      serve.invoke("store_put", {{"key", key}, {"value", mine}, {"expectedVersion", seen}}),
      (json{{"ok", true}, {"result", {{"conflict", true}, {"value", theirs}, {"version", written.stored.version}}}}));
  EXPECT_EQ(serve.invoke("store_get", {{"key", key}}), (json{{"ok", true}, {"result", theirs}}));

  // And the other way round: the server's newer write stands against the other program's stale one.
  const auto merged = serve.invoke("store_put", {{"key", key},
                                                 {"value", {{"whole", {{"weight", "2,600"}, {"buyPrice", "99"}}}}},
                                                 {"expectedVersion", written.stored.version}});
  // The page merges both changes and sends them with the version from the conflict, which is
  // current again.
  ASSERT_EQ(merged["ok"], true) << merged.dump();
  const auto stale = other.database->putIfVersion("standards.working", theirs, written.stored.version);
  EXPECT_FALSE(stale.written);
  // The version given out by the server has to reach the other process, which shows that both
  // count in the shared file and not each in its own memory.
  EXPECT_EQ(stale.stored.version, merged["result"]["version"].get<std::int64_t>());
  EXPECT_EQ(stale.stored.value, std::optional<json>(json{{"whole", {{"weight", "2,600"}, {"buyPrice", "99"}}}}));
  EXPECT_EQ(serve.stop(), 0);
}

#endif

}  // namespace
}  // namespace verimora

/*
 * Checks how safety copies are named, which are chosen for removal, and what a real one holds. The
 * first two tests call the naming and choosing functions on plain strings, with no files involved.
 * The last opens a database in a temporary folder, copies it repeatedly, opens one copy as a
 * database of its own and looks at which files remain.
 */
#include "storage/safety_copy.hpp"

#include "platform/file_system.hpp"
#include "storage/database.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(SafetyCopyTest, NamesSortInTheOrderTheCopiesWereMade) {
  // The time is in UTC: 25512 seconds into 14 December 2026 is 07:05:12, and the 45 ms become the
  // closing 045.
  const auto moment = std::chrono::system_clock::from_time_t(1'797'231'912) + 45ms;
  EXPECT_EQ(safetyCopyName(moment), "verimora-safety-20261214-070512-045.db");
  EXPECT_LT(safetyCopyName(moment), safetyCopyName(moment + 1ms));
  // Both sides cross into the next second: 45 + 999 ms gives 070513-044, one below 070513-045, so
  // the carry must reach the seconds field.
  EXPECT_LT(safetyCopyName(moment + 999ms), safetyCopyName(moment + 1s));
}

// Each expected list is oldest first, whatever order the names came in. From d, b, a, c with 2
// kept, c and d stay and a, b go, though b and c differ only in their milliseconds. A name given
// twice counts once and is returned once.
TEST(SafetyCopyTest, OnlyTheNewestFewSafetyCopiesAreKept) {
  const std::string a = "verimora-safety-20261201-080000-000.db";
  const std::string b = "verimora-safety-20261202-080000-000.db";
  const std::string c = "verimora-safety-20261202-080000-001.db";
  const std::string d = "verimora-safety-20261210-000000-000.db";
  const struct {
    std::vector<std::string> names;
    std::size_t keep;
    std::vector<std::string> removed;
  } cases[] = {
      {{}, 5, {}},
      {{a, b}, 5, {}},
      {{d, b, a, c}, 2, {a, b}},
      {{d, c, b, a}, 0, {a, b, c, d}},
      {{a, a, b}, 1, {a}},
      // Anything that is not a safety copy stays, however close its name.
      {{"verimora.db", "verimora.db-wal", "verimora-safety-2026121-080000-000.db",
        "verimora-safety-20261201-080000-000.db.tmp", "verimora-safety-2026120a-080000-000.db", "notes.txt", a, b},
       1,
       {a}},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(safetyCopiesToRemove(row.names, row.keep), row.removed)
        << row.names.size() << " names, keep " << row.keep;
  }
}

class SafetyCopyFileTest : public ::testing::Test {
 protected:
  // The folder is only cleared here, of anything left under the same process id; opening the
  // database is what first uses it.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("verimora-safety-" + std::to_string(platform::currentProcessId()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SafetyCopyFileTest, ACopyHoldsEverythingAndTheOldestGoBeyondTheLastFew) {
  auto opened = Database::open(dir_ / "verimora.db");
  auto& database = *opened.database;
  database.put("standards.saved", {{"price", "105.50"}});
  database.addRecord("3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7b", "2026-12-01", "Gece", {{"score", 91}},
                     {{"customer", "Merkez Bayi"}});
  std::ofstream(dir_ / "notes.txt") << "kept";

  const auto first = database.writeSafetyCopy();
  EXPECT_EQ(first.parent_path(), dir_);
  // Written after the copy: the copy must not have it.
  database.put("standards.saved", {{"price", "110"}});
  {
    auto copy = Database::open(first);
    // A copy has to open as it is, without the database falling back on recovery.
    EXPECT_FALSE(copy.report.recovered) << copy.report.reason;
    EXPECT_EQ(copy.database->get("standards.saved"), nlohmann::json({{"price", "105.50"}}));
    const auto record = copy.database->findRecord("3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7b");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->payload, nlohmann::json({{"customer", "Merkez Bayi"}}));
  }

  std::vector<fs::path> copies{first};
  // Seven copies in all. The checks that the two oldest are gone hold only while kSafetyCopiesKept
  // is at most five; a larger limit needs more rounds here.
  for (int i = 0; i < 6; ++i) copies.push_back(database.writeSafetyCopy());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const auto name = entry.path().filename().string();
    if (name.rfind("verimora-safety-", 0) == 0 && name.size() > 3 && name.substr(name.size() - 3) == ".db") {
      left.push_back(name);
    }
  }
  // A directory is listed in no particular order; sorting by name puts the newest copy last.
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), kSafetyCopiesKept);
  // Made within the same millisecond or not, each copy has its own name and the newest stay.
  EXPECT_EQ(left.back(), copies.back().filename().string());
  EXPECT_FALSE(fs::exists(copies[0]));
  EXPECT_FALSE(fs::exists(copies[1]));
  EXPECT_TRUE(fs::exists(dir_ / "notes.txt"));
  EXPECT_EQ(database.get("standards.saved"), nlohmann::json({{"price", "110"}}));
}

}  // namespace
}  // namespace verimora

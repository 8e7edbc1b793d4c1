// The database on a small file system that really fills up: opened after the disk filled, it shows the
// data as it is, keeps nothing aside or copied, refuses writes naming the full disk, and keeps changes
// again as soon as there is room, without being opened anew.

#include "storage/database.hpp"

#include "bridge/host_commands.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeText(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

std::set<std::string> entriesOf(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A 2 MiB tmpfs seen by this thread only: mounted in a mount namespace of its own (inside a user namespace
// when not root), so it goes away with the process whatever happens to the test.
class SmallDisk {
 public:
  // False when this machine lets the test make none; `why` then says what refused.
  bool mount(std::string& why) {
    char pattern[] = "/tmp/verimora-full-disk-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return refuse(why, "mkdtemp");
    folder_ = pattern;
    if (::geteuid() != 0) {
      const auto uid = std::to_string(::geteuid());
      const auto gid = std::to_string(::getegid());
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return refuse(why, "unshare(CLONE_NEWUSER | CLONE_NEWNS)");
      if (!writeText("/proc/self/setgroups", "deny") || !writeText("/proc/self/uid_map", "0 " + uid + " 1") ||
          !writeText("/proc/self/gid_map", "0 " + gid + " 1")) {
        return refuse(why, "writing the user namespace's id maps");
      }
    } else if (::unshare(CLONE_NEWNS) != 0) {
      return refuse(why, "unshare(CLONE_NEWNS)");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return refuse(why, "making mounts private");
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=2m") != 0) return refuse(why, "mounting a tmpfs");
    mounted_ = true;
    return true;
  }

  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (!folder_.empty()) ::rmdir(folder_.c_str());
  }

  const fs::path& folder() const { return folder_; }
  fs::path filler() const { return folder_ / "filler"; }

  // Takes every free block with a file of zeros; true once a write met ENOSPC.
  bool fill() const {
    const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string block(4096, '\0');
    bool full = false;
    for (;;) {
      if (::write(fd, block.data(), block.size()) >= 0) continue;
      full = errno == ENOSPC;
      break;
    }
    // The last page of a partly written block may still take a few bytes.
    while (::write(fd, block.data(), 1) == 1) {
    }
    ::close(fd);
    return full;
  }

  void makeRoom() const { fs::remove(filler()); }

 private:
  static bool refuse(std::string& why, std::string_view step) {
    why = std::string(step) + ": " + std::strerror(errno);
    return false;
  }

  fs::path folder_;
  bool mounted_ = false;
};

json storeStatus(Database& database) {
  const auto reply = makeHostCommands({.productPageUrl = "https://verimora.example", .database = &database})
                         .dispatch("store_status", json::object());
  EXPECT_TRUE(reply.ok()) << reply.error();
  return reply.ok() ? reply.result() : json();
}

void expectRefusedForFullDisk(Database& database, std::string_view label) {
  try {
    database.put("sonra", std::string(64 * 1024, 'x'));
    ADD_FAILURE() << label << ": a write on a full disk was accepted";
  } catch (const DatabaseError& error) {
    EXPECT_STREQ(error.what(), "Değer kaydedilemedi: disk dolu") << label;
  }
  EXPECT_TRUE(database.openReport().diskFull) << label;
  EXPECT_EQ(storeStatus(database)["diskFull"], true) << label;
}

struct FullDiskCase {
  const char* label;
  // Closed before the disk filled, so SQLite finds no room even for its shared-memory file; otherwise the
  // disk filled while the program ran and its log stayed behind unreplayed.
  bool closedBeforeFilling;
};

TEST(DatabaseFullDisk, OpensTheDataAsItIsAndKeepsChangesOnceThereIsRoom) {
  constexpr FullDiskCase kCases[] = {
      {"log left beside the file", false},
      {"no room for SQLite's shared memory", true},
  };
  SmallDisk disk;
  std::string why;
  if (!disk.mount(why)) GTEST_SKIP() << "no small file system of our own can be made here (" << why << ")";

  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const fs::path folder = disk.folder() / "veri";
    const fs::path path = folder / "verimora.db";
    const json standards = {{"fiyat", "155,50"}, {"adet", 10}};
    {
      auto opened = Database::open(path);
      opened.database->put("standards.working", standards);
      opened.database->put("preferences.onboardingHidden", true);
      if (!c.closedBeforeFilling) {
        ASSERT_TRUE(disk.fill());
        // A write of the running program meets the full disk and says so.
        expectRefusedForFullDisk(*opened.database, "while running");
      }
    }
    if (c.closedBeforeFilling) {
      ASSERT_FALSE(fs::exists(fs::path(path) += "-wal")) << "a clean close leaves no log";
      ASSERT_TRUE(disk.fill());
    } else {
      ASSERT_GT(fs::file_size(fs::path(path) += "-wal"), 0u) << "the close could not replay the log for want of room";
    }
    const auto entriesBefore = entriesOf(folder);
    const std::string fileBefore = readBytes(path);
    const std::string logBefore = readBytes(fs::path(path) += "-wal");

    {
      auto opened = Database::open(path);
      EXPECT_TRUE(opened.report.diskFull);
      EXPECT_FALSE(opened.report.recovered);
      auto& database = *opened.database;
      EXPECT_EQ(database.get("standards.working"), standards);
      EXPECT_EQ(database.get("preferences.onboardingHidden"), json(true));
      const auto status = storeStatus(database);
      EXPECT_EQ(status["diskFull"], true);
      EXPECT_EQ(status["recovered"], false);
      expectRefusedForFullDisk(database, "after opening on a full disk");

      // Nothing copied, set aside or changed: at most the empty log SQLite opens beside the file.
      auto entriesNow = entriesOf(folder);
      entriesNow.erase("verimora.db-wal");
      auto expected = entriesBefore;
      expected.erase("verimora.db-wal");
      EXPECT_EQ(entriesNow, expected);
      EXPECT_EQ(readBytes(path), fileBefore);
      EXPECT_EQ(readBytes(fs::path(path) += "-wal"), logBefore);

      disk.makeRoom();
      database.put("standards.working", json{{"fiyat", "160"}});
      EXPECT_FALSE(database.openReport().diskFull);
      EXPECT_EQ(storeStatus(database)["diskFull"], false);
      EXPECT_EQ(database.get("standards.working"), (json{{"fiyat", "160"}}));
      EXPECT_EQ(database.get("preferences.onboardingHidden"), json(true));
    }

    auto reopened = Database::open(path);
    EXPECT_FALSE(reopened.report.diskFull);
    EXPECT_FALSE(reopened.report.recovered);
    EXPECT_EQ(reopened.database->get("standards.working"), (json{{"fiyat", "160"}}));
    EXPECT_EQ(reopened.database->get("preferences.onboardingHidden"), json(true));
    EXPECT_EQ(entriesOf(folder), (std::set<std::string>{"verimora.db", "verimora.db-shm", "verimora.db-wal"}));
    reopened.database.reset();
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace verimora

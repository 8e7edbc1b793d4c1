#include "storage/safety_copy.hpp"

#include "storage/data_folder_lock.hpp"
#include "storage/database.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

// A safety-copy writer killed with SIGKILL from a forked child: POSIX processes, so this file is in
// the Linux build alone.

namespace verimora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SafetyCopyKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("verimora-safety-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

struct FolderFiles {
  std::set<fs::path> copies;      // under a safety copy's final name
  std::set<fs::path> unfinished;  // under the name a copy is written with
};

FolderFiles filesIn(const fs::path& folder) {
  FolderFiles files;
  std::error_code listing;
  for (const auto& entry : fs::directory_iterator(folder, listing)) {
    const auto name = entry.path().filename().string();
    if (name.ends_with(".db.partial")) files.unfinished.insert(entry.path());
    if (!safetyCopiesToRemove({name}, 0).empty()) files.copies.insert(entry.path());
  }
  return files;
}

// The size of the largest file the writer began since `before`, under either name; nothing before it
// began one.
std::optional<std::uintmax_t> largestNewFile(const FolderFiles& before, const FolderFiles& now) {
  std::optional<std::uintmax_t> largest;
  for (const auto* names : {&now.unfinished, &now.copies}) {
    for (const auto& file : *names) {
      if (before.copies.contains(file) || before.unfinished.contains(file)) continue;
      std::error_code gone;  // renamed or removed meanwhile
      const auto size = fs::file_size(file, gone);
      if (!gone) largest = std::max(largest.value_or(0), size);
    }
  }
  return largest;
}

// A writer killed anywhere in a safety copy: as the copy begins, part way, once it is written and
// is being flushed and checked, right after it took its name. Whatever it left under a safety
// copy's name opens whole; what it left under the temporary name stays until the folder's holder
// removes it, and a program that only opens the database leaves it to the writer.
TEST_F(SafetyCopyKillTest, ACopyCutShortAnywhereNeverBearsTheFinalNameAndOnlyTheFoldersHolderClearsWhatItLeft) {
  const fs::path path = dir_ / "verimora.db";
  std::uintmax_t copySize = 0;
  {
    auto opened = Database::open(path);
    // Large enough that writing a copy takes long enough to be cut at several points.
    for (int i = 0; i < 6; ++i) {
      opened.database->put("dolgu-" + std::to_string(i),
                           {{"dolgu", std::string(3u << 20, static_cast<char>('a' + i))}});
    }
    copySize = fs::file_size(opened.database->writeSafetyCopy());
  }
  using Moment = std::function<bool(const FolderFiles& before, const FolderFiles& now)>;
  const auto written = [copySize](double share) -> Moment {
    return [copySize, share](const FolderFiles& before, const FolderFiles& now) {
      const auto largest = largestNewFile(before, now);
      return largest && static_cast<double>(*largest) >= share * static_cast<double>(copySize);
    };
  };
  const struct {
    const char* when;
    Moment moment;
  } cases[] = {
      {"as the copy begins", written(0)},
      {"a quarter written", written(0.25)},
      {"three quarters written", written(0.75)},
      {"written, while it is flushed and checked", written(1)},
      {"right after it took its name",
       [](const FolderFiles& before, const FolderFiles& now) {
         return std::any_of(now.copies.begin(), now.copies.end(),
                            [&](const fs::path& copy) { return !before.copies.contains(copy); });
       }},
  };
  int leftUnfinished = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    const FolderFiles before = filesIn(dir_);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      try {
        const auto opened = Database::open(path);
        for (;;) opened.database->writeSafetyCopy();
      } catch (...) {
      }
      ::_exit(3);
    }
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    bool reached = false;
    while (!(reached = c.moment(before, filesIn(dir_))) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(reached) << "the writer never got there within a minute";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed, status " << status;

    const FolderFiles after = filesIn(dir_);
    for (const auto& copy : after.copies) EXPECT_EQ(safetyCopyDamage(copy), "") << copy;
    leftUnfinished += after.unfinished.empty() ? 0 : 1;

    // Opening the database is not holding its folder: what a writer may still be busy with stays.
    Database::open(path);
    EXPECT_EQ(filesIn(dir_).unfinished, after.unfinished);
    {
      const auto held = DataFolderLock::tryAcquire(dir_, "verimora-pro");
      ASSERT_TRUE(held.has_value());
      removeUnfinishedSafetyCopies(*held);
    }
    const FolderFiles cleared = filesIn(dir_);
    EXPECT_TRUE(cleared.unfinished.empty());
    EXPECT_EQ(cleared.copies, after.copies);
  }
  // Otherwise no kill landed inside a copy, and the cases above proved nothing.
  EXPECT_GE(leftUnfinished, 3);
}

}  // namespace
}  // namespace verimora

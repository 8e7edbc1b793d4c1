/*
 * Runs the platform file functions, the database and the data folder lock against real files under
 * a folder with Turkish letters and spaces. The fixture gives each test its own randomly numbered
 * root in the system's temporary folder and removes it afterwards. Results are mostly judged by
 * reading bytes back and by comparing the complete set of names in a folder, so a leftover
 * temporary file fails a test as surely as wrong content does. The last test needs no fixture,
 * since it only asks for the user's folders and writes nothing.
 */
#include "platform/file_system.hpp"

#include "backup/backup_file.hpp"
#include "storage/data_folder_lock.hpp"
#include "storage/database.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace verimora {
namespace {

namespace fs = std::filesystem;

// A users' folder as a Turkish Windows names it: letters outside every ANSI code page but 1254, and spaces.
// Names are made with pathFromUtf8: on Windows a narrow text turned into a path is read in the ANSI
// code page, which would turn "ı" into "Ä±".
constexpr std::string_view kTurkishFolder = "Ağaç Üzüm Şişe/Belgeler/Verimora PRO Yedekleri";

// A file that cannot be opened reads as an empty string, so an empty result alone does not prove
// the file exists; callers that expect "" also check namesIn. Binary mode keeps line endings as
// they are on disk.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A set, because directory iteration has no fixed order. Throws when the folder does not exist.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(platform::utf8Path(entry.path().filename()));
  return names;
}

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("verimora-files-" + std::to_string(std::random_device{}()));
    // The constant holds slashes, so this is three nested folders and needs create_directories.
    folder_ = root_ / platform::pathFromUtf8(kTurkishFolder);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // With an error code remove_all reports failure instead of throwing, so a file still in use
    // cannot turn cleanup into a test failure.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
  fs::path folder_;
};

TEST_F(FileSystemTest, TurkishNamesCrossAsUtf8BothWays) {
  const std::string name = "Şubat 2027 yedeği — İğdır.json";
  const fs::path file = folder_ / platform::pathFromUtf8(name);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // folder is listed.
  std::ofstream(file) << "{}";
  EXPECT_EQ(namesIn(folder_), std::set<std::string>{name});
  EXPECT_NE(platform::utf8Path(file).find("Ağaç Üzüm Şişe"), std::string::npos);
  EXPECT_EQ(platform::pathFromUtf8(platform::utf8Path(file)), file);
}

TEST_F(FileSystemTest, AtomicWriteReplacesTheWholeFileAndLeavesNothingBeside) {
  const fs::path file = folder_ / platform::pathFromUtf8("Verimora PRO yedeği.json");
  // Sizes go 3, 300000, 0, then 17 bytes (five plain characters and six two-byte letters).
  // Shrinking after the large text would show any old tail left behind.
  const struct { std::string text; } writes[] = {{"ilk"}, {std::string(300'000, 'x')}, {""}, {"son: ğüşıöç"}};
  for (const auto& write : writes) {
    platform::AtomicWriteFailure failure;
    ASSERT_TRUE(platform::writeFileAtomically(file, write.text, failure))
        << "step " << static_cast<int>(failure.step) << ": " << platform::systemErrorText(failure.error);
    EXPECT_EQ(readWhole(file), write.text);
    EXPECT_EQ(namesIn(folder_), std::set<std::string>{"Verimora PRO yedeği.json"});
  }
  // The core's own writer goes through the same path and names the folder it could not write in.
  writeFileAtomically(file, "çekirdek", "Yedek");
  EXPECT_EQ(readWhole(file), "çekirdek");
  try {
    writeFileAtomically(folder_ / "yok" / "yedek.json", "x", "Yedek");
    ADD_FAILURE() << "a missing folder was written into";
  } catch (const BackupError& error) {
    EXPECT_NE(std::string(error.what()).find("Yedek yazılamadı"), std::string::npos) << error.what();
  }
}

TEST_F(FileSystemTest, ReplacingTakesThePlaceOfAFileAndRenamingNeverDoes) {
  const fs::path target = folder_ / "hedef.db";
  const fs::path incoming = folder_ / "gelen.db";
  std::ofstream(target) << "eski";
  std::ofstream(incoming) << "yeni";

  // Cleared first so that the EEXIST below can only come from this call.
  errno = 0;
  EXPECT_FALSE(platform::renameWithoutReplacing(incoming, target));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(readWhole(target), "eski");
  EXPECT_EQ(readWhole(incoming), "yeni");

  ASSERT_TRUE(platform::replaceFile(incoming, target)) << platform::systemErrorText(errno);
  EXPECT_EQ(readWhole(target), "yeni");
  EXPECT_FALSE(fs::exists(incoming));

  ASSERT_TRUE(platform::renameWithoutReplacing(target, folder_ / platform::pathFromUtf8("kenara alınan.db")))
      << platform::systemErrorText(errno);
  EXPECT_EQ(namesIn(folder_), std::set<std::string>{"kenara alınan.db"});
  EXPECT_TRUE(platform::flushFile(folder_ / platform::pathFromUtf8("kenara alınan.db")))
      << platform::systemErrorText(errno);
  EXPECT_TRUE(platform::flushFolder(folder_)) << platform::systemErrorText(errno);
  // A missing file must be reported through errno, which is read before any other call can change
  // it.
  EXPECT_FALSE(platform::flushFile(folder_ / "yok.db"));
  EXPECT_EQ(errno, ENOENT);
}

// A replace done as "remove, then rename" leaves a moment with no file at all, in which another
// program (the other computer's backup, a reader of the kept values) finds nothing: a second thread
// looks for the file through hundreds of replaces and must always find it.
TEST_F(FileSystemTest, AReplacedFileIsNeverMissingForAnotherReader) {
  const fs::path target = folder_ / "değerler.json";
  const fs::path incoming = folder_ / "gelen.json";
  std::ofstream(target) << "0";
  std::atomic<bool> replacing{true};
  std::atomic<int> missing{0};
  std::atomic<int> looks{0};
  std::thread reader([&] {
    while (replacing) {
      if (!fs::exists(target)) ++missing;
      ++looks;
    }
  });
  bool replaced = true;
  // A failed replace ends the loop through the flag rather than an ASSERT here: ASSERT returns
  // from the test, and destroying a thread that is still joinable terminates the program.
  for (int i = 0; i < 400 && replaced; ++i) {
    std::ofstream(incoming) << i;
    replaced = platform::replaceFile(incoming, target);
  }
  replacing = false;
  reader.join();
  ASSERT_TRUE(replaced) << platform::systemErrorText(errno);
  // Without at least one look, a count of zero missing would prove nothing.
  EXPECT_GT(looks.load(), 0);
  EXPECT_EQ(missing.load(), 0) << "of " << looks.load() << " looks";
  EXPECT_EQ(readWhole(target), "399");
}

TEST_F(FileSystemTest, ADatabaseAndItsSafetyCopiesLiveUnderATurkishFolder) {
  // SetUp does not make "veri ğüş", so opening the database has to create its own folder.
  const fs::path file = folder_ / platform::pathFromUtf8("veri ğüş") / "verimora.db";
  fs::path copy;
  {
    auto opened = Database::open(file);
    ASSERT_FALSE(opened.report.recovered) << opened.report.reason;
    opened.database->put("standards.saved", {{"price", "105.50"}});
    copy = opened.database->writeSafetyCopy();
  }
  EXPECT_EQ(copy.parent_path(), file.parent_path());
  EXPECT_TRUE(fs::is_regular_file(file)) << "the database went elsewhere than " << platform::utf8Path(file);
  EXPECT_EQ(namesIn(file.parent_path()).count("verimora.db"), 1u);
  // The copy is opened as a database in its own right, which shows it holds the saved value
  // without the original.
  auto reopened = Database::open(copy);
  EXPECT_FALSE(reopened.report.recovered) << reopened.report.reason;
  EXPECT_EQ(reopened.database->get("standards.saved"), nlohmann::json({{"price", "105.50"}}));
}

TEST_F(FileSystemTest, OneHolderPerDataFolderAndItsNameIsReadableWhileItHolds) {
  {
    auto held = DataFolderLock::tryAcquire(folder_, "verimora-serve");
    ASSERT_TRUE(held.has_value());
    // The second attempt comes from the same process, so the lock must also refuse its own process
    // while held.
    EXPECT_FALSE(DataFolderLock::tryAcquire(folder_, "verimora-pro").has_value());
    const auto holder = DataFolderLock::holderOf(folder_);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->program, "verimora-serve");
    EXPECT_EQ(static_cast<long>(holder->pid), platform::currentProcessId());
  }
  // Nothing releases the lock explicitly; the end of the block above destroys the holder, and that
  // alone must free the folder.
  EXPECT_TRUE(DataFolderLock::tryAcquire(folder_, "verimora-pro").has_value());
}

TEST(UserFoldersTest, TheSystemNamesTheDataAndDocumentsFolders) {
  EXPECT_TRUE(platform::userDataFolder().is_absolute()) << platform::utf8Path(platform::userDataFolder());
  EXPECT_TRUE(platform::documentsFolder().is_absolute()) << platform::utf8Path(platform::documentsFolder());
}

}  // namespace
}  // namespace verimora

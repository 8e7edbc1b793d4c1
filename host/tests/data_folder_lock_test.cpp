/*
 * Checks who may hold a data folder at one time, with the rival lock taken in the same process, in
 * a forked child or by a page server. Each test works below a temporary directory that the fixture
 * clears before and after it. The forked child and the test talk in single bytes over two pipes,
 * so each step waits for an answer and not for a guessed delay. That a folder was let go is shown
 * by taking it again.
 */
#include "storage/data_folder_lock.hpp"

#include "serve_process.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::readByte;
using test::ServeProcess;
using test::waitForExit;

class DataFolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process number, suite and test name together keep test programs running side by side out of
    // each other's directories.
    dir_ = fs::temp_directory_path() /
           ("verimora-lock-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    fs::remove_all(dir_);
    // Two levels below dir_ and not created here, so taking the lock has to make the parent as
    // well.
    folder_ = dir_ / "veri" / "verimora-pro";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  fs::path folder_;
};

// A process of its own that takes the folder's lock and holds it until told how to let go.
class Holder {
 public:
  enum class End { Exit, Kill, Release };

  explicit Holder(const fs::path& folder) {
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(toChild[1]);
      ::close(fromChild[0]);
      std::optional<DataFolderLock> lock;
      // An exception must not leave the forked child, where it would unwind into a second copy of
      // the test run. Swallowed, it leaves lock empty and the parent reads 'x'.
      try {
        lock = DataFolderLock::tryAcquire(folder, "kilit-testi");
      } catch (...) {
      }
      const char held = lock ? 'h' : 'x';
      [[maybe_unused]] auto written = ::write(fromChild[1], &held, 1);
      char order = 0;
      // On 'r' the child drops the lock, answers, and then blocks in another read, so the folder
      // comes free while its process still lives. Any other byte, or a closed pipe, leads straight
      // to _exit, which runs no destructors: the lock is then still held when the process ends.
      if (::read(toChild[0], &order, 1) == 1 && order == 'r') {
        lock.reset();
        written = ::write(fromChild[1], "r", 1);
        [[maybe_unused]] auto ignored = ::read(toChild[0], &order, 1);
      }
      ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    orders_ = toChild[1];
    replies_ = fromChild[0];
    // Waits until the child has tried for the lock; without this the test could reach the folder
    // first.
    held_ = readByte(replies_, 10s) == 'h';
  }
  ~Holder() {
    // After ended() has seen the child go, pid_ is -1. Passed on to kill, -1 would signal every
    // process the user may signal, and waitpid would reap any child.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (orders_ >= 0) ::close(orders_);
    if (replies_ >= 0) ::close(replies_);
  }
  // A copy would kill the same child and close the same descriptors a second time.
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool held() const { return held_; }
  pid_t pid() const { return pid_; }

  // Lets go of the folder as `end` says; true once it has (the process ended, or said it released).
  bool end(End end) {
    switch (end) {
      case End::Exit: {
        const auto written = ::write(orders_, "e", 1);
        return written == 1 && ended();
      }
      case End::Kill:
        ::kill(pid_, SIGKILL);
        return ended();
      case End::Release: {
        const auto written = ::write(orders_, "r", 1);
        // The child answers only after its lock is reset, so true means the folder has been let
        // go, not merely that the order was sent.
        return written == 1 && readByte(replies_, 10s) == 'r';
      }
    }
    return false;
  }

 private:
  bool ended() {
    const bool done = waitForExit(pid_, 10s).has_value();
    if (done) pid_ = -1;
    return done;
  }

  pid_t pid_ = -1;
  int orders_ = -1;
  int replies_ = -1;
  bool held_ = false;
};

TEST_F(DataFolderLockTest, MakesTheFolderAndNamesItsHolder) {
  const auto lock = DataFolderLock::tryAcquire(folder_, "verimora-pro");
  ASSERT_TRUE(lock.has_value());
  EXPECT_EQ(lock->folder(), folder_);
  struct stat info {};
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  // The mask drops the file type bits; 0700 leaves the folder to its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_regular_file(folder_ / DataFolderLock::kFileName));
  const auto holder = DataFolderLock::holderOf(folder_);
  ASSERT_TRUE(holder.has_value());
  EXPECT_EQ(holder->program, "verimora-pro");
  EXPECT_EQ(holder->pid, ::getpid());
  EXPECT_EQ(describeHolder(*holder), "verimora-pro, süreç " + std::to_string(::getpid()));
}

TEST_F(DataFolderLockTest, ASecondLockInTheSameProcessWaitsForTheFirstToGo) {
  auto first = DataFolderLock::tryAcquire(folder_, "verimora-pro");
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(DataFolderLock::tryAcquire(folder_, "verimora-serve").has_value());
  // Moving the lock keeps it held.
  auto moved = std::move(first);
  // A moved-from optional still contains its moved-from lock, so this reset runs that lock's
  // destructor. It must not free the folder that moved now holds.
  first.reset();
  EXPECT_FALSE(DataFolderLock::tryAcquire(folder_, "verimora-serve").has_value());
  moved.reset();
  const auto third = DataFolderLock::tryAcquire(folder_, "verimora-serve");
  ASSERT_TRUE(third.has_value());
  // The name has to follow the new holder: verimora-pro stood here while the first lock lived.
  EXPECT_EQ(DataFolderLock::holderOf(folder_)->program, "verimora-serve");
}

TEST_F(DataFolderLockTest, AnotherProcessHoldsTheFolderUntilItLetsGoHoweverItEnds) {
  const struct {
    const char* name;
    Holder::End end;
  } cases[] = {
      {"it exits", Holder::End::Exit},
      {"it is killed with SIGKILL", Holder::End::Kill},
      {"it drops the lock and runs on", Holder::End::Release},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder(folder_);
    ASSERT_TRUE(holder.held());
    EXPECT_FALSE(DataFolderLock::tryAcquire(folder_, "verimora-pro").has_value());
    const auto named = DataFolderLock::holderOf(folder_);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->program, "kilit-testi");
    EXPECT_EQ(named->pid, holder.pid());

    ASSERT_TRUE(holder.end(c.end));
    // The lock taken here is a temporary and goes at the end of the statement, which frees the
    // folder for the next case's Holder.
    EXPECT_TRUE(DataFolderLock::tryAcquire(folder_, "verimora-pro").has_value());
  }
}

TEST_F(DataFolderLockTest, AFolderThatCannotBeMadeIsReportedAndLeftAlone) {
  fs::create_directories(folder_.parent_path());
  // A regular file takes the folder's place, so creating the folder must fail. The unnamed stream
  // closes at the end of the statement, so the text is on disk before the lock is tried.
  std::ofstream(folder_) << "kullanıcının dosyası";
  try {
    DataFolderLock::tryAcquire(folder_, "verimora-pro");
    FAIL() << "a file where the folder belongs was taken for a folder";
  } catch (const DataFolderLockError& e) {
    EXPECT_NE(std::string(e.what()).find("Veri klasörü oluşturulamadı: " + folder_.string()), std::string::npos)
        << e.what();
  }
  std::ifstream in(folder_);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kullanıcının dosyası");
  EXPECT_FALSE(DataFolderLock::holderOf(folder_).has_value());
}

TEST_F(DataFolderLockTest, TheFolderKeyIsShortStableAndFollowsLinks) {
  fs::create_directories(folder_);
  fs::create_directories(dir_ / "başka");
  fs::create_directory_symlink(folder_, dir_ / "bağlantı");
  // The folder is made first so that the link has a target. The link and the path with "." in it
  // are other spellings of one folder and must give one key, while the sibling folder must give
  // another.
  const std::string key = dataFolderKey(folder_);
  EXPECT_EQ(key.size(), 16u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
  EXPECT_EQ(dataFolderKey(dir_ / "bağlantı"), key);
  EXPECT_EQ(dataFolderKey(dir_ / "veri" / "." / "verimora-pro"), key);
  EXPECT_NE(dataFolderKey(dir_ / "başka"), key);
}

TEST_F(DataFolderLockTest, ThePageServerRefusesADataFolderAnotherProgramHolds) {
  struct Held {
    std::string holder;   // as the refusal names it
    std::string address;  // of the holding server, when the holder is one
  };
  const struct {
    const char* name;
    // Takes the folder and keeps it held while `lock` or `server` lives.
    std::function<Held(const fs::path& folder, std::optional<DataFolderLock>& lock,
                       std::unique_ptr<ServeProcess>& server)>
        hold;
  } cases[] = {
      {"the desktop program",
       [](const fs::path& folder, std::optional<DataFolderLock>& lock, std::unique_ptr<ServeProcess>&) {
         lock = DataFolderLock::tryAcquire(folder, "verimora-pro");
         return Held{"verimora-pro, süreç " + std::to_string(::getpid()), ""};
       }},
      {"another page server",
       [](const fs::path& folder, std::optional<DataFolderLock>&, std::unique_ptr<ServeProcess>& server) {
         server = std::make_unique<ServeProcess>(folder);
         return Held{"verimora-serve, süreç " + std::to_string(server->pid()), server->firstLine()};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use the same path, so each starts without the files of the one before. lock and
    // first are declared inside the loop and let go of the folder when the case ends.
    fs::remove_all(folder_);
    std::optional<DataFolderLock> lock;
    std::unique_ptr<ServeProcess> first;
    const Held held = c.hold(folder_, lock, first);
    // The desktop case returns an empty address and passes through lock; the server case leaves
    // lock empty and must show that its server came up.
    ASSERT_TRUE(lock || held.address.starts_with("http://127.0.0.1:")) << held.address;

    ServeProcess second(folder_);
    const auto refused = second.ended(30s);
    ASSERT_TRUE(refused.has_value()) << "a second program on the same data folder ran on";
    EXPECT_EQ(refused->first, 1);
    // The whole text is compared, final newline included, so any further output from the refused
    // server fails the case too.
    EXPECT_EQ(refused->second, "verimora-serve: veri klasörü başka bir programda açık: " + folder_.string() + " (" +
                                   held.holder + "); aynı veriler iki programda birden açılamaz\n");
    if (first) {
      // The first server goes on serving as if nothing had happened.
      httplib::Client client(held.address.substr(0, held.address.size() - 1));
      const auto page = client.Get("/");
      ASSERT_TRUE(page) << "the first server does not answer";
      EXPECT_EQ(page->status, 200);
    }
  }
  // The server of the last case was killed with its case: nothing it left stops the next one.
  ServeProcess after(folder_);
  EXPECT_TRUE(after.firstLine().starts_with("http://127.0.0.1:"));
}

}  // namespace
}  // namespace verimora

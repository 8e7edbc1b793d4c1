/*
 * Checks that launchDetached reaps a finished child with no wait by the caller, and that it
 * refuses an empty command.
 */
#include "platform/process_launcher.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace verimora {
namespace {

TEST(ProcessLauncherTest, FinishedChildIsReapedWithoutWaiting) {
  const auto launched = launchDetached({"/bin/true"});
  ASSERT_TRUE(launched.ok()) << launched.error;
  // A zombie still answers kill(pid, 0); only a reaped child is gone.
  bool gone = false;
  // Up to 1000 tries 10 ms apart give the child about ten seconds, since it ends in its own time.
  for (int attempt = 0; attempt < 1000 && !gone; ++attempt) {
    gone = ::kill(launched.pid, 0) == -1 && errno == ESRCH;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);
}

TEST(ProcessLauncherTest, EmptyCommandIsRefused) {
  EXPECT_FALSE(launchDetached({}).ok());
  EXPECT_FALSE(launchDetached({""}).ok());
}

}  // namespace
}  // namespace verimora

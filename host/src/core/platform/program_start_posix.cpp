#include "platform/program_start.hpp"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

namespace verimora::platform {

namespace {

sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) { return {argv, argv + argc}; }

std::string computerName(const std::string& fallback) {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return fallback;
  return name;
}

void holdStopRequests() {
  // Blocked in every thread started from here on, so only the one in sigwait takes them.
  const sigset_t signals = stopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

void waitForStopRequest() {
  const sigset_t signals = stopSignals();
  int received = 0;
  sigwait(&signals, &received);
}

}  // namespace verimora::platform

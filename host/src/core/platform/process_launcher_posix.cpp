#include "platform/process_launcher.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace verimora {

namespace {

std::string systemErrorText(int code) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  return ::strerror_r(code, buffer, sizeof buffer);
}

// Owns the spawn attributes so every exit path releases them.
class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&attr_); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

}  // namespace

LaunchResult launchDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return {-1, systemErrorText(ENOENT)};

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  // The child must not inherit our blocked or ignored signals (the page server
  // blocks SIGTERM for its signal thread and ignores SIGPIPE).
  SpawnAttributes attributes;
  sigset_t none;
  sigset_t defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGCHLD}) sigaddset(&defaults, signal);
  ::posix_spawnattr_setsigmask(attributes.get(), &none);
  ::posix_spawnattr_setsigdefault(attributes.get(), &defaults);
  ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int status = ::posix_spawnp(&pid, args.front(), nullptr, attributes.get(), args.data(), environ);
  if (status != 0) return {-1, systemErrorText(status)};

  std::thread([pid] {
    int childStatus = 0;
    while (::waitpid(pid, &childStatus, 0) == -1 && errno == EINTR) {
    }
  }).detach();
  return {pid, {}};
}

LaunchResult openWithSystem(const std::string& target) { return launchDetached({"xdg-open", target}); }

}  // namespace verimora

#pragma once

// A real verimora-serve in a process of its own, for tests of how the program starts and refuses.

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

extern char** environ;

namespace verimora::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Exit status of `pid` once it has ended, or nothing when it still runs after `timeout`.
inline std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (ended < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    ::poll(nullptr, 0, 10);
  }
}

// One byte through a pipe, or nothing by `timeout`.
inline std::optional<char> readByte(int fd, std::chrono::milliseconds timeout) {
  pollfd readable{fd, POLLIN, 0};
  char byte = 0;
  if (::poll(&readable, 1, static_cast<int>(timeout.count())) <= 0 || ::read(fd, &byte, 1) != 1) return std::nullopt;
  return byte;
}

// A verimora-serve of its own; its page address, and its standard error once it has ended.
class ServeProcess {
 public:
  explicit ServeProcess(const fs::path& dataDir, int port = 0) {
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    const std::string dir = dataDir.string();
    const std::string portText = std::to_string(port);
    const char* argv[] = {VERIMORA_SERVE_PROGRAM, "--port", portText.c_str(), "--data-dir", dir.c_str(), nullptr};
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~ServeProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The first line on standard output (the page address), or what came before the output ended.
  std::string firstLine() {
    std::string line;
    while (auto byte = readByte(out_, 30s)) {
      if (*byte == '\n') break;
      line += *byte;
    }
    return line;
  }

  // Exit status once ended, with everything written to standard error; nothing when it runs on.
  std::optional<std::pair<int, std::string>> ended(std::chrono::milliseconds timeout) {
    const auto status = waitForExit(pid_, timeout);
    if (!status) return std::nullopt;
    pid_ = -1;
    std::string text;
    while (auto byte = readByte(err_, 5s)) text += *byte;
    return std::make_pair(*status, std::move(text));
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

}  // namespace verimora::test

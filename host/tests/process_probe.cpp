/*
 * Starts programs with posix_spawnp, waits for them by polling, and can capture what they print.
 * Whoever calls spawn() must later collect the child through waitForExit() or stop(), or it stays
 * a zombie; output() does both steps itself.
 */
#include "process_probe.hpp"

#include "x11_probe.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

extern char** environ;

namespace verimora::process {

namespace {

pid_t spawnWith(std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions) {
  // These pointers lead into the strings of argv, which must stay unchanged until the spawn call
  // returns. The list has to end in a null pointer.
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

}  // namespace

pid_t spawn(std::vector<std::string> argv) { return spawnWith(argv, nullptr); }

std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  std::optional<int> exitStatus;
  x11::waitUntil(
      [&] {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        // A child killed by SIGKILL, signal 9, gives 137. The successful wait also reaps it, so
        // the status can be fetched only once.
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      },
      timeout, std::chrono::milliseconds(10));
  return exitStatus;
}

void stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::optional<std::string> output(std::vector<std::string> argv, std::chrono::milliseconds timeout) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  const pid_t pid = spawnWith(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // While this process still held a write end, the read loop would never see the end of the
  // output.
  close(pipeEnds[1]);
  if (pid < 0) {
    close(pipeEnds[0]);
    return std::nullopt;
  }
  // Read to the end first: a child blocked on a full pipe would never exit.
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(got));
  close(pipeEnds[0]);
  const auto status = waitForExit(pid, timeout);
  if (!status) {
    stop(pid);
    return std::nullopt;
  }
  if (*status != 0) return std::nullopt;
  return text;
}

}  // namespace verimora::process

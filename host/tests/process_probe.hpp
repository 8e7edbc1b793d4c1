#pragma once

// Child processes for the tests and benchmarks that run the real programs.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace verimora::process {

// Starts `argv` (looked up on PATH) with this process's environment; -1 when it cannot start.
pid_t spawn(std::vector<std::string> argv);

// Exit status of `pid` (128 + signal when killed), or nullopt when it is still running after `timeout`.
std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout);

// Kills `pid` and reaps it.
void stop(pid_t pid);

// Runs `argv` to its end and returns its standard output; nullopt when it failed or ran past `timeout`.
std::optional<std::string> output(std::vector<std::string> argv,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace verimora::process

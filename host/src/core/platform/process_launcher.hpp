#pragma once

// Starting another program (the system's opener for an address or a folder) with no shell in between
// and without waiting for it: no argument is ever read as shell syntax, and no child is left behind
// as a zombie.

#include <sys/types.h>
#include <string>
#include <vector>

namespace verimora {

struct LaunchResult {
  pid_t pid = -1;
  std::string error;  // the operating system's description when the start failed
  bool ok() const { return pid > 0; }
};

// Starts argv[0] (searched in PATH unless it holds a "/") with the given
// arguments, no shell in between, and returns once the process has started.
// The child is reaped in the background so it never lingers as a zombie. On Windows the arguments
// are UTF-8, quoted for CommandLineToArgvW, and no handle is inherited.
LaunchResult launchDetached(const std::vector<std::string>& argv);

// Opens an address or a folder (UTF-8) with the system's own opener: xdg-open on Linux,
// ShellExecuteExW's "open" on Windows.
LaunchResult openWithSystem(const std::string& target);

}  // namespace verimora

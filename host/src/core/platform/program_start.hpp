#pragma once

// What a command-line program asks of the system at its start and end: its arguments as UTF-8, this
// computer's name, and waiting for the user's or the system's request to stop. One implementation
// file per system (program_start_posix.cpp, program_start_windows.cpp).

#include <string>
#include <vector>

namespace verimora::platform {

// The program's arguments, argv[0] first, as UTF-8. On Windows they are read in their UTF-16 form,
// since `argv` holds them in the ANSI code page, which cannot spell every path; the console is also
// set to show UTF-8.
std::vector<std::string> programArguments(int argc, char** argv);

// This computer's name; `fallback` when the system gives none.
std::string computerName(const std::string& fallback);

// To be called before any other thread starts: from then on a stop request (SIGINT or SIGTERM on
// POSIX; Ctrl+C, Ctrl+Break, closing the console, logging off or shutting down on Windows) no longer
// ends the process at once but is kept for waitForStopRequest. Writing to a closed pipe no longer
// ends it either.
void holdStopRequests();

// Blocks until a stop request held by holdStopRequests arrives.
void waitForStopRequest();

}  // namespace verimora::platform

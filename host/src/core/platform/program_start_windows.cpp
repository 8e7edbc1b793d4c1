#include "platform/program_start.hpp"

#include "platform/file_system.hpp"

#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace verimora::platform {

namespace {

std::mutex stopMutex;
std::condition_variable stopArrived;
bool stopRequested = false;

BOOL WINAPI keepStopRequest(DWORD event) {
  std::unique_lock lock(stopMutex);
  stopRequested = true;
  stopArrived.notify_all();
  // For a console closed, a log-off or a shut-down the system ends the process as soon as this
  // returns (or after its own few seconds' grace): never returning lets the program stop its server
  // and end by itself within that grace.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    stopArrived.wait(lock, [] { return false; });
  }
  return TRUE;
}

}  // namespace

std::vector<std::string> programArguments(int, char**) {
  SetConsoleOutputCP(CP_UTF8);
  // Lines end in "\n" alone, as on Linux: whatever reads the output (a script, a test) reads it alike.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(utf8Path(std::filesystem::path(wide[i])));
  LocalFree(wide);
  return arguments;
}

std::string computerName(const std::string& fallback) {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &length) || length == 0) return fallback;
  return utf8Path(std::filesystem::path(std::wstring(name, length)));
}

void holdStopRequests() { SetConsoleCtrlHandler(keepStopRequest, TRUE); }

void waitForStopRequest() {
  std::unique_lock lock(stopMutex);
  stopArrived.wait(lock, [] { return stopRequested; });
}

}  // namespace verimora::platform

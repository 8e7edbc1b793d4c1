#pragma once

// What the Windows program needs beyond process_launcher.hpp to start a program it then watches:
// Windows only (process_launcher_windows.cpp).

#include <string>
#include <vector>

namespace verimora {

// `argv` (UTF-8) as one command line that CommandLineToArgvW reads back argument for argument.
std::wstring windowsCommandLine(const std::vector<std::string>& argv);

// The system's description of Windows error `code`, as UTF-8.
std::string windowsErrorText(unsigned long code);

}  // namespace verimora

/*
 * Starts programs and opens targets through Win32, converting UTF-8 text to UTF-16 on the way in
 * and system messages to UTF-8 on the way out. launchDetached joins its arguments into the single
 * command line that Windows passes to a program, quoted so that the child can split it back into
 * the same arguments. openWithSystem leaves the choice of program to the shell's file
 * associations. Process handles are closed at once, which does not end the child.
 */
#include "platform/process_launcher.hpp"
#include "platform/windows_process.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace verimora {

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  // The first call only measures. As the length is passed explicitly, the size counts no
  // terminating null; the wstring adds its own.
  const int size =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string describe(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (length > 0) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size));
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
  }
  ::LocalFree(text);
  // Codes without a system message still give a text that holds the number.
  return out.empty() ? "Windows hatası " + std::to_string(code) : out;
}

// One argument quoted as CommandLineToArgvW reads it back: backslashes double only before a quote.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  // An empty argument must be written as a pair of quotes, or it would vanish from the child's
  // list.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, n backslashes become 2n + 1, the last one escaping the quote: a\"b is
    // written as a\\\"b. Before other characters they stay as they are.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

std::wstring windowsCommandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const auto& argument : argv) appendQuoted(line, wide(argument));
  return line;
}

std::string windowsErrorText(unsigned long code) { return describe(code); }

LaunchResult launchDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return {-1, std::strerror(ENOENT)};
  // Not const, because CreateProcessW may write into the command line it is given.
  std::wstring line = windowsCommandLine(argv);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No handle is inherited: a child must not keep the data folder's lock.
  if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &process) == 0) {
    return {-1, describe(::GetLastError())};
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return {static_cast<pid_t>(process.dwProcessId), {}};
}

LaunchResult openWithSystem(const std::string& target) {
  if (target.empty()) return {-1, std::strerror(ENOENT)};
  const std::wstring wideTarget = wide(target);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The first flag asks for the process handle used below; the second keeps Windows from showing
  // its own error dialog, so the failure is only returned.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = wideTarget.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&info) == 0) return {-1, describe(::GetLastError())};
  // ok() tests for a pid above 0, so 1 marks success when there is no process to name.
  pid_t pid = 1;  // a document handed to a running program has no process of its own
  if (info.hProcess != nullptr) {
    pid = static_cast<pid_t>(::GetProcessId(info.hProcess));
    ::CloseHandle(info.hProcess);
  }
  return {pid, {}};
}

}  // namespace verimora

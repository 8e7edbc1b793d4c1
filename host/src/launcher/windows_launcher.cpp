// Verimora PRO.exe [--data-dir FOLDER]
//
// The program a Windows user starts from the Start menu or the desktop. It serves the page on a free
// port of 127.0.0.1, with a token made for this run in the start address, and shows it in an app
// window of the installed Microsoft Edge, with a browser profile of its own in the data folder; it
// ends when that window is closed. Without Edge the page opens in the default browser, and a console
// window says so and stays: closing it (or Ctrl+C) ends the program, since a browser tab gives no
// sign of being closed. A second start on the same data brings the running page forward instead.
// The data folder is %LOCALAPPDATA%\verimora-pro unless --data-dir names another.

#include "app/app_config.hpp"
#include "app/main_window_settings.hpp"
#include "platform/file_system.hpp"
#include "platform/process_launcher.hpp"
#include "platform/program_start.hpp"
#include "platform/secret_store.hpp"
#include "platform/windows_process.hpp"
#include "serve/page_host.hpp"
#include "serve/page_server.hpp"
#include "storage/data_folder_lock.hpp"
#include "storage/data_location.hpp"

#include <windows.h>

#include <bcrypt.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using verimora::platform::pathFromUtf8;
using verimora::platform::utf8Path;

constexpr const char* kProgramName = "verimora-pro";
constexpr const wchar_t* kWindowTitle = L"Verimora PRO";

std::wstring wide(const std::string& text) { return pathFromUtf8(text).wstring(); }

// Said in a dialog too: started from a shortcut, the program has nowhere else to say it.
void failStart(const std::string& reason) {
  std::cerr << "Verimora PRO: " << reason << '\n';
  MessageBoxW(nullptr, wide("Verimora PRO açılamadı: " + reason).c_str(), kWindowTitle, MB_OK | MB_ICONERROR);
}

// A new token for every run, from the system's random source, in letters and digits.
std::optional<std::string> newToken() {
  std::array<unsigned char, 24> bytes{};
  if (BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    return std::nullopt;
  }
  constexpr char digits[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char byte : bytes) {
    token += digits[byte >> 4];
    token += digits[byte & 0x0f];
  }
  return token;
}

std::optional<fs::path> registeredProgram(HKEY root, const wchar_t* key) {
  wchar_t path[MAX_PATH * 2] = {};
  DWORD size = sizeof path;
  // A REG_EXPAND_SZ value is expanded, and so passes as REG_SZ.
  if (RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, path, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return fs::path(path);
}

// Edge as the system knows it: its App Paths entry (for this user, then for the computer), then
// where its installer puts it.
std::optional<fs::path> installedEdge() {
  constexpr const wchar_t* appPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
  std::vector<fs::path> candidates;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    if (auto found = registeredProgram(root, appPath)) candidates.push_back(*found);
  }
  for (const wchar_t* variable : {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(variable, folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      candidates.push_back(fs::path(folder) / L"Microsoft" / L"Edge" / L"Application" / L"msedge.exe");
    }
  }
  for (const auto& candidate : candidates) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

// Brings the visible top-level window of process `pid` to the front, restored if minimised; false
// when it has none.
bool bringForward(DWORD pid) {
  struct Search {
    DWORD pid;
    HWND found = nullptr;
  } search{pid};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != wanted->pid || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) return TRUE;
        wanted->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return false;
  if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
  SetForegroundWindow(search.found);
  return true;
}

struct Handle {
  HANDLE value = nullptr;
  Handle() = default;
  explicit Handle(HANDLE handle) : value(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (value != nullptr && value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
};

// The Edge app window's process: its own profile makes it the browser's main process, which lasts
// as long as its windows do.
std::optional<PROCESS_INFORMATION> startEdge(const fs::path& edge, const std::string& address,
                                             const fs::path& dataFolder) {
  const auto& window = verimora::kMainWindowSettings;
  std::wstring line = verimora::windowsCommandLine(
      {utf8Path(edge), "--app=" + address, "--user-data-dir=" + utf8Path(dataFolder / "Edge"), "--no-first-run",
       "--no-default-browser-check",
       // Edge left running in the background after its window closed would keep this program, and
       // its server, running with nothing to show.
       "--disable-background-mode",
       "--window-size=" + std::to_string(window.width) + "," + std::to_string(window.height)});
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) == 0) {
    std::cerr << "Verimora PRO: Edge başlatılamadı: " << verimora::windowsErrorText(GetLastError()) << '\n';
    return std::nullopt;
  }
  CloseHandle(process.hThread);
  return process;
}

// Shown while the page is in the default browser: the one sign the program is running, and its way out.
// Written as UTF-16, which every console shows whatever its code page and font.
void showRunningConsole(const std::string& address) {
  if (AllocConsole()) {
    SetConsoleTitleW(kWindowTitle);
    const std::wstring text = wide(
        "Verimora PRO çalışıyor.\r\n\r\nSayfa varsayılan tarayıcıda açıldı. Kapandıysa Verimora PRO'yu yeniden "
        "başlatın; sayfa yeniden açılır.\r\n\r\nVerimora PRO'yu kapatmak için bu pencereyi kapatın.\r\n");
    const Handle console(CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD written = 0;
    if (console.value != INVALID_HANDLE_VALUE) {
      WriteConsoleW(console.value, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
  }
  std::cerr << "Verimora PRO: sayfa varsayılan tarayıcıda: " << address.substr(0, address.find('?')) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = verimora::platform::programArguments(argc, argv);
  verimora::platform::holdStopRequests();

  fs::path dataFolder;
  if (arguments.size() == 3 && arguments[1] == "--data-dir") {
    dataFolder = pathFromUtf8(arguments[2]);
  } else if (arguments.size() == 1) {
    const auto base = verimora::platform::userDataFolder();
    if (base.empty()) {
      failStart("kullanıcının uygulama verileri klasörü (%LOCALAPPDATA%) bulunamadı");
      return 1;
    }
    dataFolder = base / kProgramName;
  } else {
    failStart("kullanım: \"Verimora PRO.exe\" [--data-dir KLASÖR]");
    return 2;
  }

  // One program per data folder. The event is made before the mutex, so a second start that finds
  // the mutex always finds the event to ask the first with; it lets the first take the foreground.
  const std::wstring key = wide(verimora::dataFolderKey(dataFolder));
  const Handle present(CreateEventW(nullptr, FALSE, FALSE, (L"Local\\VerimoraPRO-present-" + key).c_str()));
  const Handle instance(CreateMutexW(nullptr, FALSE, (L"Local\\VerimoraPRO-" + key).c_str()));
  if (instance.value != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    AllowSetForegroundWindow(ASFW_ANY);
    if (present.value != nullptr) SetEvent(present.value);
    return 0;
  }

  const auto token = newToken();
  if (!token) {
    failStart("oturum anahtarı üretilemedi");
    return 1;
  }
  try {
    const auto sharedChoice = [](const verimora::Database& database) {
      auto location = verimora::keptSharedLocation(database);
      if (location) location->settings.password = verimora::keptServerPassword(location->settings).value_or("");
      return location;
    };
    verimora::PageHost host(dataFolder, kProgramName, sharedChoice, verimora::platform::computerName("verimora-pro"),
                            std::cerr);
    verimora::PageServer server(host.config().pages, host.commands(), {}, &host.backups());
    if (server.bind(0) <= 0) {
      failStart("sayfa sunucusu başlatılamadı: " + server.bindFailure());
      return 1;
    }
    server.requireToken(*token);
    std::thread serving([&server] { server.run(); });
    const std::string address = server.origin() + "/?token=" + *token;

    const auto edgeProgram = installedEdge();
    std::optional<PROCESS_INFORMATION> edge;
    if (edgeProgram) edge = startEdge(*edgeProgram, address, dataFolder);
    // When Edge was last asked for a window: a start within the ten seconds after only looks for it.
    auto edgeStarted = std::chrono::steady_clock::now();
    const Handle stopPresenting(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread presenter([&] {
      const HANDLE events[2] = {present.value, stopPresenting.value};
      while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0) {
        if (edge) {
          // A browser without its window that is past its start (its window was closed while it
          // lives on) is asked for a new one: Edge hands it to its running process on that profile.
          const bool pastStart = std::chrono::steady_clock::now() - edgeStarted > std::chrono::seconds(10);
          if (!bringForward(edge->dwProcessId) && pastStart) {
            if (const auto again = startEdge(*edgeProgram, address, dataFolder)) CloseHandle(again->hProcess);
            edgeStarted = std::chrono::steady_clock::now();
          }
        } else {
          verimora::openWithSystem(address);
        }
      }
    });

    int status = 0;
    if (edge) {
      const Handle browser(edge->hProcess);
      WaitForSingleObject(browser.value, INFINITE);
    } else {
      const auto opened = verimora::openWithSystem(address);
      if (!opened.ok()) {
        failStart("sayfa tarayıcıda açılamadı: " + opened.error);
        status = 1;
      } else {
        showRunningConsole(address);
        verimora::platform::waitForStopRequest();
      }
    }
    SetEvent(stopPresenting.value);
    presenter.join();
    server.stop();
    serving.join();
    return status;
  } catch (const std::exception& e) {
    failStart(e.what());
    return 1;
  }
}

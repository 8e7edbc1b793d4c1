// A stand-in for msedge.exe in the Windows lane's Wine prefix (registered under its App Paths key).
// It writes what it is told and what happens to it, one line each, to the file that
// VERIMORA_STAND_IN_LOG names, and shows a window of its own, as Edge's app window would:
//   started <its command line>     at the start
//   minimised, hidden               when the test has it so
//   restored                        when its minimised window is brought back
//   activated                       when its window comes to the front
//   closing                         when it ends
// The test steers it with files beside the log, each removed once done: "<log>.minimise" minimises the
// window, "<log>.hide" hides it (as a browser that lives on without a window), and "<log>.close"
// closes it, which ends the process as closing Edge's last window does.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring logFile;

void note(const std::wstring& line) {
  const std::wstring text = line + L"\n";
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  const HANDLE file = CreateFileW(logFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool minimised = false;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (exists(logFile + L".close")) {
        DestroyWindow(window);
      } else if (exists(logFile + L".minimise")) {
        DeleteFileW((logFile + L".minimise").c_str());
        ShowWindow(window, SW_MINIMIZE);
        minimised = true;
        note(L"minimised");
      } else if (exists(logFile + L".hide")) {
        DeleteFileW((logFile + L".hide").c_str());
        ShowWindow(window, SW_HIDE);
        note(L"hidden");
      }
      return 0;
    case WM_SIZE:
      if (wParam == SIZE_RESTORED && minimised) {
        minimised = false;
        note(L"restored");
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) note(L"activated");
      return 0;
    case WM_DESTROY:
      note(L"closing");
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  wchar_t path[MAX_PATH * 2] = {};
  if (GetEnvironmentVariableW(L"VERIMORA_STAND_IN_LOG", path, MAX_PATH * 2) == 0) return 3;
  logFile = path;
  note(std::wstring(L"started ") + GetCommandLineW());

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"VerimoraStandInBrowser";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Verimora PRO (stand-in browser)", WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 640, 400, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 4;
  ShowWindow(window, show);
  SetTimer(window, 1, 100, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

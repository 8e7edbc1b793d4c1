#pragma once

// The fixed shape of the program's one window: title, size and its limits, placement, decorations,
// and the language its web view uses for dates and numbers. Compiled in; nothing on the user's
// machine changes it.

#include <string_view>

namespace verimora {

// The one window the program opens. Sizes are logical pixels.
struct MainWindowSettings {
  std::string_view label = "main";
  std::string_view startPage = "index.html";
  std::string_view title = "Verimora PRO Demo";
  int width = 1440;
  int height = 900;
  int minWidth = 900;
  int minHeight = 700;
  bool centred = true;
  bool resizable = true;
  bool startsMaximised = false;
  bool decorations = true;
  bool developerTools = false;
  bool zoomShortcuts = false;
  // The web view's language: its own date, month and number controls follow it, not the system's locale.
  std::string_view pageLanguage = "tr-TR";
};

inline constexpr MainWindowSettings kMainWindowSettings{};

}  // namespace verimora

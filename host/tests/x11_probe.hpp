#pragma once

// Small Xlib helpers for tests and benchmarks that watch the real window.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace verimora::x11 {

class Connection {
 public:
  Connection();  // throws std::runtime_error without a display
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return display_; }

 private:
  Display* display_;
};

// A place in a window, from its top left corner.
struct Point {
  int x = 0;
  int y = 0;
};

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A window's title: _NET_WM_NAME, else the legacy WM_NAME; empty when it has neither.
std::string windowTitle(Display* display, Window window);

// A viewable top-level window whose title is exactly `title`.
std::optional<Window> findWindow(Display* display, const std::string& title);
std::optional<Window> waitForWindow(Display* display, const std::string& title, std::chrono::milliseconds timeout);

// A viewable top-level window that process `pid` announced in _NET_WM_PID.
std::optional<Window> waitForWindowOf(Display* display, pid_t pid, std::chrono::milliseconds timeout);

// Polls `condition` every `interval` until it holds or `timeout` passes; true when it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = std::chrono::milliseconds(20));

// A window's pixels as 0xRRGGBB, row by row.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// What the window shows now, all of it or the part `region` covers (clamped to the window);
// nullopt when it cannot be read (unmapped, partly off-screen).
std::optional<Pixels> capture(Display* display, Window window, std::optional<Geometry> region = std::nullopt);

// Distinct colours among every `step`-th pixel of rows y0..y1 (y1 exclusive, clamped).
int distinctColours(const Pixels& pixels, int y0, int y1, int step = 3);

Geometry geometry(Display* display, Window window);  // position relative to the root window
std::optional<Geometry> minimumSizeHint(Display* display, Window window);
bool hasProperty(Display* display, Window window, const char* name);

// Whether the page reported through the bridge that its script runs (the program marks its window).
bool waitForPageReady(Display* display, Window window, std::chrono::milliseconds timeout);

// Width and height of the first image in the window's _NET_WM_ICON.
std::optional<Geometry> iconSize(Display* display, Window window);

// Asks the window to close, as a window manager's close button does.
void sendDeleteWindow(Display* display, Window window);

// The text of the focused field of `window`, or of the one at `clickAt` after a click on it, as a
// user could read it: select all, copy, read the clipboard (with xdotool and xclip). The text stays
// selected, so what is typed next replaces it. Nothing when no text came within `timeout`.
std::optional<std::string> copiedFieldText(Window window, std::optional<Point> clickAt,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace verimora::x11

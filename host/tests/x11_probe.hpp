#pragma once

// Small Xlib helpers for tests and benchmarks that watch the real window.

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>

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

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A viewable top-level window whose title is exactly `title`.
std::optional<Window> findWindow(Display* display, const std::string& title);
std::optional<Window> waitForWindow(Display* display, const std::string& title, std::chrono::milliseconds timeout);

Geometry geometry(Display* display, Window window);  // position relative to the root window
std::optional<Geometry> minimumSizeHint(Display* display, Window window);
bool hasProperty(Display* display, Window window, const char* name);

// Width and height of the first image in the window's _NET_WM_ICON.
std::optional<Geometry> iconSize(Display* display, Window window);

// Asks the window to close, as a window manager's close button does.
void sendDeleteWindow(Display* display, Window window);

}  // namespace verimora::x11

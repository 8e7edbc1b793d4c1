// keystroke_probe X Y WIDTH HEIGHT KEYS [SETTLE_MS]
// keystroke_probe --still X Y WIDTH HEIGHT STILL_MS
// keystroke_probe --find RRGGBB
//
// Types KEYS one key at a time into whatever has the keyboard focus, through XTEST as a keyboard
// would, and times each key from its press being sent to the first change of the screen's pixels
// inside the rectangle X Y WIDTH HEIGHT (root window coordinates), polled with XGetImage every
// quarter millisecond. After each key it waits until the rectangle has stayed still for SETTLE_MS
// (default 120), so every key starts from a quiet page, as a typist's next key would. Before the
// first key it watches the still rectangle for a while: a change there (a blinking caret, an
// animation) would be taken for a paint, and is reported.
//
// Prints one JSON line: {"ms":[...], "missed":N, "idleChanges":N}; a key that changed nothing
// within a second counts as missed. Keys: a-z, 0-9, ',', '.', ' ' (the US layout Xvfb starts with).
//
// --still returns once the rectangle has not changed for STILL_MS (at most 30 s; status 1 if it
// never settled). --find prints "X Y" of the first pixel of that colour on the screen, row by row,
// or exits with status 1: where a page's marker, and so its viewport, is on the screen.

#include "x11_probe.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace x11 = verimora::x11;

std::optional<KeyCode> keyCodeOf(Display* display, char key) {
  std::string name(1, key);
  if (key == ',') name = "comma";
  if (key == '.') name = "period";
  if (key == ' ') name = "space";
  const bool plain = (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9') || name.size() > 1;
  const KeySym symbol = plain ? XStringToKeysym(name.c_str()) : NoSymbol;
  if (symbol == NoSymbol) return std::nullopt;
  const KeyCode code = XKeysymToKeycode(display, symbol);
  return code == 0 ? std::nullopt : std::optional<KeyCode>(code);
}

std::vector<std::uint32_t> pixelsOf(Display* display, const x11::Geometry& area) {
  const auto pixels = x11::capture(display, DefaultRootWindow(display), area);
  return pixels ? pixels->rgb : std::vector<std::uint32_t>{};
}

// Waits until the rectangle differs from `before`; the time it took, or nothing by `limit`.
std::optional<double> untilChanged(Display* display, const x11::Geometry& area,
                                   const std::vector<std::uint32_t>& before, Clock::time_point since,
                                   Clock::duration limit) {
  for (;;) {
    if (pixelsOf(display, area) != before) {
      return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
    }
    if (Clock::now() - since > limit) return std::nullopt;
    std::this_thread::sleep_for(250us);
  }
}

// Waits until the rectangle has not changed for `still`, at most `limit`; how many changes it saw.
int untilStill(Display* display, const x11::Geometry& area, Clock::duration still, Clock::duration limit) {
  const auto start = Clock::now();
  auto last = pixelsOf(display, area);
  auto lastChange = Clock::now();
  int changes = 0;
  while (Clock::now() - lastChange < still && Clock::now() - start < limit) {
    std::this_thread::sleep_for(1ms);
    auto now = pixelsOf(display, area);
    if (now != last) {
      ++changes;
      last = std::move(now);
      lastChange = Clock::now();
    }
  }
  return changes;
}

std::optional<x11::Point> find(Display* display, std::uint32_t colour) {
  const auto pixels = x11::capture(display, DefaultRootWindow(display));
  if (!pixels) return std::nullopt;
  for (int y = 0; y < pixels->height; ++y) {
    for (int x = 0; x < pixels->width; ++x) {
      if (pixels->at(x, y) == colour) return x11::Point{x, y};
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--find" && argc == 3) {
    const x11::Connection x;
    const auto at = find(x.get(), static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 16)));
    if (!at) return 1;
    std::printf("%d %d\n", at->x, at->y);
    return 0;
  }
  if (mode == "--still" && argc == 7) {
    const x11::Connection x;
    const x11::Geometry area{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    const auto still = std::chrono::milliseconds(std::atoi(argv[6]));
    const auto start = Clock::now();
    untilStill(x.get(), area, still, 30s);
    return Clock::now() - start < 30s ? 0 : 1;
  }
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "usage: keystroke_probe X Y WIDTH HEIGHT KEYS [SETTLE_MS]\n");
    return 2;
  }
  const x11::Geometry area{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])};
  const std::string keys = argv[5];
  const auto settle = std::chrono::milliseconds(argc == 7 ? std::atoi(argv[6]) : 120);
  const x11::Connection x;
  Display* display = x.get();
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    std::fprintf(stderr, "keystroke_probe: the X server has no XTEST\n");
    return 1;
  }

  untilStill(display, area, settle, 3s);
  // A caret that blinks inside the rectangle would pass for the page's answer to a key.
  const int idleChanges = untilStill(display, area, 1500ms, 1500ms);

  std::vector<double> times;
  int missed = 0;
  for (const char key : keys) {
    const auto code = keyCodeOf(display, key);
    if (!code) {
      std::fprintf(stderr, "keystroke_probe: no plain key for '%c'\n", key);
      return 2;
    }
    const auto before = pixelsOf(display, area);
    const auto sent = Clock::now();
    XTestFakeKeyEvent(display, *code, True, CurrentTime);
    XFlush(display);
    const auto took = untilChanged(display, area, before, sent, 1s);
    XTestFakeKeyEvent(display, *code, False, CurrentTime);
    XFlush(display);
    if (took) {
      times.push_back(*took);
    } else {
      ++missed;
    }
    untilStill(display, area, settle, 3s);
  }

  std::printf("{\"ms\":[");
  for (std::size_t i = 0; i < times.size(); ++i) std::printf("%s%.2f", i == 0 ? "" : ",", times[i]);
  std::printf("],\"missed\":%d,\"idleChanges\":%d}\n", missed, idleChanges);
  return 0;
}

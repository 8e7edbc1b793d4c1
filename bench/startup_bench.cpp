// startup_bench PROGRAM [RUNS] [MINIBROWSER]
//
// Medians over RUNS starts, under Xvfb: exec to the window being mapped, to the
// page script running (the page reports through the bridge), and to the first
// frame the engine painted, read from the window's pixels. With MINIBROWSER,
// the same first-frame figure for WebKitGTK's MiniBrowser opening a one-line
// local page (the engine's floor), started in turn with the program, and the
// ratio of the two.

#include "process_probe.hpp"
#include "x11_probe.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace x11 = verimora::x11;
namespace fs = std::filesystem;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Until the engine paints, the program's window is one flat ground colour.
constexpr int kPaintedColours = 50;
// The floor page's ground, which only the engine can put on screen.
constexpr std::uint32_t kFloorColour = 0x1f6f8b;

// Polling must not load the X server the programs paint through: a band of the window is enough.
x11::Geometry middleBand(Display* display, Window window) {
  const auto size = x11::geometry(display, window);
  return {0, size.height / 4, size.width, size.height / 2};
}

bool pagePainted(Display* display, Window window) {
  const auto pixels = x11::capture(display, window, middleBand(display, window));
  return pixels && x11::distinctColours(*pixels, 0, pixels->height, 4) > kPaintedColours;
}

bool floorPainted(Display* display, Window window) {
  const auto pixels = x11::capture(display, window, middleBand(display, window));
  return pixels && std::count(pixels->rgb.begin(), pixels->rgb.end(), kFloorColour) > 1000;
}

struct Figures {
  std::vector<double> mapped;
  std::vector<double> scriptRunning;
  std::vector<double> painted;
};

bool measureProgram(const x11::Connection& x, const std::string& program, Figures& figures) {
  const auto start = Clock::now();
  const pid_t pid = verimora::process::spawn({program});
  if (pid < 0) return false;
  const auto window = x11::waitForWindow(x.get(), "Verimora PRO Demo", 60s);
  if (!window) {
    verimora::process::stop(pid);
    return false;
  }
  figures.mapped.push_back(millisSince(start));
  // The bridge report and the first paint can come in either order: watch both.
  std::optional<double> scriptRunning;
  std::optional<double> painted;
  x11::waitUntil(
      [&] {
        if (!scriptRunning && x11::hasProperty(x.get(), *window, "_VERIMORA_PAGE_READY")) {
          scriptRunning = millisSince(start);
        }
        if (!painted && pagePainted(x.get(), *window)) painted = millisSince(start);
        return scriptRunning && painted;
      },
      60s, 20ms);
  x11::sendDeleteWindow(x.get(), *window);
  const bool closed = verimora::process::waitForExit(pid, 30s).has_value();
  if (!closed) verimora::process::stop(pid);
  if (!scriptRunning || !painted) return false;
  figures.scriptRunning.push_back(*scriptRunning);
  figures.painted.push_back(*painted);
  std::printf("  window mapped %7.1f ms, page script running %7.1f ms, first page frame %7.1f ms\n",
              figures.mapped.back(), *scriptRunning, *painted);
  return true;
}

std::optional<double> measureFloor(const x11::Connection& x, const std::string& miniBrowser, const fs::path& page) {
  const auto start = Clock::now();
  const pid_t pid = verimora::process::spawn({miniBrowser, "file://" + page.string()});
  if (pid < 0) return std::nullopt;
  std::optional<double> painted;
  if (const auto window = x11::waitForWindowOf(x.get(), pid, 60s)) {
    if (x11::waitUntil([&] { return floorPainted(x.get(), *window); }, 60s, 20ms)) painted = millisSince(start);
  }
  verimora::process::stop(pid);
  if (painted) std::printf("  first page frame %7.1f ms\n", *painted);
  return painted;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_bench PROGRAM [RUNS] [MINIBROWSER]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::stoi(argv[2]) : 10;
  const bool withFloor = argc > 3;
  const x11::Connection x;

  const fs::path page = fs::temp_directory_path() / ("verimora-floor-" + std::to_string(getpid()) + ".html");
  if (withFloor) {
    std::ofstream(page) << "<!doctype html><body style=\"margin:0;background:#1f6f8b;color:#fff\">Verimora</body>\n";
  }
  // The two alternate, so a machine that slows down or warms up mid-run moves both figures alike.
  Figures figures;
  std::vector<double> floor;
  for (int run = 0; run < runs; ++run) {
    std::printf("run %d\n  %s\n", run + 1, argv[1]);
    if (!measureProgram(x, argv[1], figures)) {
      std::fprintf(stderr, "run %d: the program did not show a painted page within 60 s\n", run + 1);
      if (withFloor) fs::remove(page);
      return 1;
    }
    if (!withFloor) continue;
    std::printf("  %s (one-line local page)\n", argv[3]);
    const auto painted = measureFloor(x, argv[3], page);
    if (!painted) {
      std::fprintf(stderr, "run %d: MiniBrowser did not paint its page within 60 s\n", run + 1);
      fs::remove(page);
      return 1;
    }
    floor.push_back(*painted);
  }
  const double programPaint = median(figures.painted);
  std::printf(
      "median of %d: exec -> window mapped %.1f ms; exec -> page script running %.1f ms; exec -> first page frame "
      "%.1f ms\n",
      runs, median(figures.mapped), median(figures.scriptRunning), programPaint);
  if (!withFloor) return 0;
  fs::remove(page);
  const double floorPaint = median(floor);
  std::printf("median of %d: exec -> first page frame %.1f ms (floor); program / floor = %.2f\n", runs, floorPaint,
              programPaint / floorPaint);
  return 0;
}

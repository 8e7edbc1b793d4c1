// window_test PROGRAM SCREENSHOT
// window_test --placement-only PROGRAM
//
// Runs the desktop program on the current X display (started under xvfb-run)
// and checks its window as a user would meet it: title, size, minimum size,
// position, a painted page that reached the host, and a clean exit when the
// window is closed or the process is told to stop. The placement-only run is
// for screens smaller than the window.

#include "check_list.hpp"
#include "process_probe.hpp"
#include "x11_probe.hpp"

#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using verimora::process::spawn;
using verimora::process::stop;
using verimora::process::waitForExit;
using verimora::x11::Connection;

verimora::CheckList check;

// Until WebKit draws, the window shows one flat ground colour; a drawn page has many.
constexpr int kPaintedColours = 50;

// Waits until the window's own pixels show a drawn page; the colours seen last, for the message.
int waitForPaintedPage(Display* display, Window window, std::chrono::milliseconds timeout) {
  int colours = 0;
  verimora::x11::waitUntil(
      [&] {
        const auto pixels = verimora::x11::capture(display, window);
        colours = pixels ? verimora::x11::distinctColours(*pixels, 0, pixels->height) : 0;
        return colours > kPaintedColours;
      },
      timeout, 50ms);
  return colours;
}

int uniqueColours(const std::string& image) {
  // Under a Turkish locale ImageMagick does not know "info:" and writes a file of that name.
  const std::string command = "LC_ALL=C convert '" + image + "' -format %k info:";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  int colours = 0;
  if (std::fscanf(pipe, "%d", &colours) != 1) colours = 0;
  pclose(pipe);
  return colours;
}

void checkPlacement(const Connection& x, Window window) {
  const auto frame = verimora::x11::geometry(x.get(), window);
  check(frame.width == 1440 && frame.height == 900,
        "window is 1440 x 900 (got " + std::to_string(frame.width) + " x " + std::to_string(frame.height) + ")");
  const int screenWidth = DisplayWidth(x.get(), DefaultScreen(x.get()));
  const int screenHeight = DisplayHeight(x.get(), DefaultScreen(x.get()));
  check(frame.x == (screenWidth - 1440) / 2 && frame.y == (screenHeight - 900) / 2,
        "window is centred on the " + std::to_string(screenWidth) + " x " + std::to_string(screenHeight) +
            " screen (at " + std::to_string(frame.x) + ", " + std::to_string(frame.y) + ")");
  const auto minimum = verimora::x11::minimumSizeHint(x.get(), window);
  check(minimum && minimum->width == 900 && minimum->height == 700, "minimum size hint is 900 x 700");
  const auto icon = verimora::x11::iconSize(x.get(), window);
  check(icon && icon->width == 32 && icon->height == 32, "window icon is the 32 x 32 image");
}

void placementOnly(const Connection& x, const std::string& program) {
  const pid_t pid = spawn({program});
  const auto window = verimora::x11::waitForWindow(x.get(), "Verimora PRO Demo", 60s);
  check(window.has_value(), "window is shown");
  if (!window) return stop(pid);
  checkPlacement(x, *window);
  verimora::x11::sendDeleteWindow(x.get(), *window);
  const auto status = waitForExit(pid, 30s);
  check(status == 0, "closing the window ends the process with status 0");
  if (!status) stop(pid);
}

void closedByWindowManager(const Connection& x, const std::string& program, const std::string& screenshot) {
  // Arguments are ignored by the program; passing some proves it.
  const pid_t pid = spawn({program, "--inspect", "--display=:4242", "fazla metin"});
  check(pid > 0, "program starts");
  if (pid <= 0) return;

  const auto window = verimora::x11::waitForWindow(x.get(), "Verimora PRO Demo", 60s);
  check(window.has_value(), "window titled \"Verimora PRO Demo\" is shown");
  if (!window) return stop(pid);

  checkPlacement(x, *window);

  check(verimora::x11::waitForPageReady(x.get(), *window, 60s),
        "page script runs and reaches the host through the bridge");

  const int colours = waitForPaintedPage(x.get(), *window, 60s);
  check(colours > kPaintedColours,
        "the window's pixels show the drawn page within 60 s (" + std::to_string(colours) + " colours seen)");

  std::filesystem::create_directories(std::filesystem::path(screenshot).parent_path());
  const pid_t importer = spawn({"import", "-window", std::to_string(*window), screenshot});
  check(importer > 0 && waitForExit(importer, 30s) == 0, "screenshot taken: " + screenshot);
  // A blank or single-colour window would mean the page never painted.
  check(uniqueColours(screenshot) > kPaintedColours, "the screenshot shows the painted page");

  verimora::x11::sendDeleteWindow(x.get(), *window);
  const auto status = waitForExit(pid, 30s);
  check(status == 0, "closing the window ends the process with status 0");
  if (!status) stop(pid);
}

void closedBySignal(const Connection& x, const std::string& program, int signal, const char* name) {
  const pid_t pid = spawn({program});
  const auto window = verimora::x11::waitForWindow(x.get(), "Verimora PRO Demo", 60s);
  if (!window) {
    check(false, std::string("window for the ") + name + " run");
    return stop(pid);
  }
  kill(pid, signal);
  const auto status = waitForExit(pid, 30s);
  check(status == 0, std::string(name) + " closes the window and exits with status 0");
  if (!status) stop(pid);
  check(!verimora::x11::findWindow(x.get(), "Verimora PRO Demo"), std::string("no window remains after ") + name);
}

// The program's web process: a child whose name WebKit sets.
std::optional<pid_t> webProcessOf(pid_t program) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...; comm may hold spaces, so read from the closing bracket.
    const auto close = line.rfind(')');
    const auto open = line.find('(');
    if (close == std::string::npos || open == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == program && line.substr(open + 1, close - open - 1).starts_with("WebKitWebProces")) {
      return static_cast<pid_t>(std::stoi(line.substr(0, open)));
    }
  }
  return std::nullopt;
}

void reloadedAfterWebProcessEnds(const Connection& x, const std::string& program, const std::string& screenshot) {
  const pid_t pid = spawn({program});
  const auto window = verimora::x11::waitForWindow(x.get(), "Verimora PRO Demo", 60s);
  check(window.has_value(), "window for the web process run");
  if (!window) return stop(pid);
  check(verimora::x11::waitForPageReady(x.get(), *window, 60s), "page is ready before its web process is killed");
  const auto webProcess = webProcessOf(pid);
  check(webProcess.has_value(), "the window has a web process");
  if (!webProcess) return stop(pid);

  // The page says it is ready again only once it has been loaded anew.
  XDeleteProperty(x.get(), *window, XInternAtom(x.get(), "_VERIMORA_PAGE_READY", False));
  XSync(x.get(), False);
  kill(*webProcess, SIGKILL);
  check(verimora::x11::waitForPageReady(x.get(), *window, 60s),
        "after its web process is killed the page is loaded again and ready");
  check(verimora::process::waitForExit(pid, 0ms) == std::nullopt, "the program keeps running");
  const pid_t importer = spawn({"import", "-window", std::to_string(*window), screenshot});
  check(importer > 0 && waitForExit(importer, 30s) == 0, "screenshot taken: " + screenshot);

  verimora::x11::sendDeleteWindow(x.get(), *window);
  const auto status = waitForExit(pid, 30s);
  check(status == 0, "closing the reloaded window ends the process with status 0");
  if (!status) stop(pid);
}

// However early the web process dies, the user ends up with the page, never with a vanished window.
void survivesWebProcessLossAtStart(const Connection& x, const std::string& program) {
  const pid_t pid = spawn({program});
  std::optional<pid_t> webProcess;
  verimora::x11::waitUntil([&] { return (webProcess = webProcessOf(pid)).has_value(); }, 60s, 1ms);
  check(webProcess.has_value(), "a web process starts");
  if (!webProcess) return stop(pid);
  kill(*webProcess, SIGKILL);

  // The window may be built anew, so look for whichever one reaches a ready page.
  std::optional<Window> ready;
  verimora::x11::waitUntil(
      [&] {
        const auto window = verimora::x11::findWindow(x.get(), "Verimora PRO Demo");
        if (window && verimora::x11::hasProperty(x.get(), *window, "_VERIMORA_PAGE_READY")) ready = window;
        return ready.has_value() || verimora::process::waitForExit(pid, 0ms).has_value();
      },
      90s, 50ms);
  check(ready.has_value(), "a web process killed as it starts still ends in a ready page");
  if (!ready) return stop(pid);
  verimora::x11::sendDeleteWindow(x.get(), *ready);
  const auto status = waitForExit(pid, 30s);
  check(status == 0, "closing that window ends the process with status 0");
  if (!status) stop(pid);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_test PROGRAM SCREENSHOT | window_test --placement-only PROGRAM\n");
    return 2;
  }
  const Connection x;
  if (std::string(argv[1]) == "--placement-only") {
    placementOnly(x, argv[2]);
  } else {
    closedByWindowManager(x, argv[1], argv[2]);
    closedBySignal(x, argv[1], SIGTERM, "SIGTERM");
    closedBySignal(x, argv[1], SIGINT, "SIGINT");
    const auto reloaded = std::filesystem::path(argv[2]).replace_filename("window-reloaded.png");
    reloadedAfterWebProcessEnds(x, argv[1], reloaded.string());
    survivesWebProcessLossAtStart(x, argv[1]);
  }
  return check.finish("window test");
}

// second_start_test PROGRAM SERVE_PROGRAM DATA_HOME SCREENSHOT_DIR
//
// One program per data folder, as a user meets it under Xvfb: two starts at once open one
// window; a program killed with SIGKILL leaves nothing that stops the next start; a later start
// brings the running window to the front, above a window that covered it, and ends with status 0
// while one process and one window remain; and a folder held by the page server, which has no
// window to show, is named in a dialog.

#include "check_list.hpp"
#include "process_probe.hpp"
#include "x11_probe.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// Handed to posix_spawnp, so that the child sees the XDG_DATA_HOME that main sets.
extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace process = verimora::process;
namespace x11 = verimora::x11;

// Shared by all steps. A call records a condition under its description and gives the condition
// back, so a step can stop early when what it depends on has failed.
verimora::CheckList check;

constexpr char kTitle[] = "Verimora PRO Demo";
// Begins with the whole of kTitle. Titles are therefore compared in full, or the dialog would be
// counted as a program window.
constexpr char kAlreadyOpenTitle[] = "Verimora PRO Demo zaten açık";

// The shown top-level windows, bottom to top as the screen stacks them.
std::vector<Window> stackedToplevels(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> shown;
  // A failed query gives an empty list, which callers see as no windows shown.
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return shown;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
      shown.push_back(children[i]);
    }
  }
  if (children != nullptr) XFree(children);
  return shown;
}

int windowsTitled(Display* display, const std::string& title) {
  int count = 0;
  for (const Window window : stackedToplevels(display)) count += x11::windowTitle(display, window) == title ? 1 : 0;
  return count;
}

// A higher position in the stack means nearer the front. If either window is not shown the answer
// is false, so false does not mean that `lower` is on top.
bool isAbove(Display* display, Window upper, Window lower) {
  const auto stack = stackedToplevels(display);
  const auto up = std::find(stack.begin(), stack.end(), upper);
  const auto down = std::find(stack.begin(), stack.end(), lower);
  return up != stack.end() && down != stack.end() && up > down;
}

Window focused(Display* display) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus;
}

// Running processes of this very program image.
int processesOf(const std::string& program) {
  std::error_code error;
  // The links under /proc name the resolved file, so a relative or symlinked program path has to
  // be resolved before comparing.
  const fs::path image = fs::canonical(program, error);
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::error_code unreadable;
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // An unreadable link yields an empty path, as does a program that could not be resolved; the
    // second condition keeps those two from matching each other.
    if (fs::read_symlink(entry.path() / "exe", unreadable) != image || unreadable) continue;
    // A process that has ended but is not yet reaped is no longer running.
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The state letter stands two places after the bracket that closes the process name. The name
    // may itself contain brackets, hence the last one: in "812 (a) b) Z" it is at 9 and the state
    // at 11.
    const auto close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') continue;
    ++count;
  }
  return count;
}

// Starts `argv` with standard error going to `errors`.
pid_t spawnCapturingErrors(std::vector<std::string> argv, const fs::path& errors) {
  // The pointers lead into this function's own copy of the strings, which lives until the spawn
  // has returned; the list must end with a null pointer.
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // The pid is not dependable after a failed spawn, so it is set back to -1.
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A file that does not exist reads as empty text, which lets callers poll for a file before it is
// written.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Running {
  pid_t pid = -1;
  Window window = 0;
};

// Each of the two waits may take up to 60 s. On failure the process is stopped here; on success
// the caller has to end it.
std::optional<Running> startReady(const x11::Connection& x, const std::string& program, const std::string& when) {
  const pid_t pid = process::spawn({program});
  const auto window = x11::waitForWindowOf(x.get(), pid, 60s);
  const bool ready = window && x11::waitForPageReady(x.get(), *window, 60s);
  if (!check(ready, when + ": the window is shown and its page is ready")) {
    process::stop(pid);
    return std::nullopt;
  }
  return Running{pid, *window};
}

// A program that ignores the request is stopped after 30 s, so it cannot disturb later process
// counts. The empty status then compares unequal to 0 and the check fails.
void closeCleanly(const x11::Connection& x, const Running& running, const std::string& when) {
  x11::sendDeleteWindow(x.get(), running.window);
  const auto status = process::waitForExit(running.pid, 30s);
  if (!status) process::stop(running.pid);
  check(status == 0, when + ": closing the window ends the program with status 0");
}

// A double click on the launcher: two starts at once, one window.
std::optional<Running> twoStartsAtOnce(const x11::Connection& x, const std::string& program) {
  const pid_t first = process::spawn({program});
  const pid_t second = process::spawn({program});
  std::optional<int> status;
  pid_t ended = -1;
  // Either start may win, so both are polled without waiting until one has ended. If the time runs
  // out, `status` is left empty by the last poll and both are stopped below.
  x11::waitUntil(
      [&] {
        for (const pid_t pid : {first, second}) {
          if ((status = process::waitForExit(pid, 0ms))) {
            ended = pid;
            return true;
          }
        }
        return false;
      },
      60s, 20ms);
  check(status == 0, "of two starts at once, one ends with status 0 (status " +
                         (status ? std::to_string(*status) : std::string("none: both still run")) + ")");
  if (!status) {
    process::stop(first);
    process::stop(second);
    return std::nullopt;
  }
  const pid_t kept = ended == first ? second : first;
  const auto window = x11::waitForWindowOf(x.get(), kept, 60s);
  if (!check(window && x11::waitForPageReady(x.get(), *window, 60s), "the other shows its window and page")) {
    process::stop(kept);
    return std::nullopt;
  }
  // Counted only once the survivor's page is ready, when its own window is sure to be up; counting
  // earlier could miss it.
  check(windowsTitled(x.get(), kTitle) == 1,
        "two starts at once open one window (" + std::to_string(windowsTitled(x.get(), kTitle)) + " shown)");
  check(processesOf(program) == 1, "one program process runs (" + std::to_string(processesOf(program)) + ")");
  return Running{kept, *window};
}

void secondStartRaisesTheFirst(const x11::Connection& x, const std::string& program, const Running& first) {
  Display* display = x.get();
  // A window of another program over ours, holding the keyboard.
  const auto frame = x11::geometry(display, first.window);
  // Given the position and size of the program's window, so it hides it. It belongs to this test's
  // own connection.
  const Window cover =
      XCreateSimpleWindow(display, DefaultRootWindow(display), frame.x, frame.y, static_cast<unsigned>(frame.width),
                          static_cast<unsigned>(frame.height), 0, BlackPixel(display, 0), WhitePixel(display, 0));
  XStoreName(display, cover, "Başka bir program");
  XMapRaised(display, cover);
  XSync(display, False);
  // X refuses the focus to a window that is not viewable, and isAbove is true only for viewable
  // ones, so this wait has to come before XSetInputFocus.
  x11::waitUntil([&] { return isAbove(display, cover, first.window); }, 10s);
  XSetInputFocus(display, cover, RevertToParent, CurrentTime);
  XSync(display, False);
  // Without this starting point the check for raising could pass with nothing having been raised.
  check(isAbove(display, cover, first.window) && focused(display) == cover,
        "another window covers the program's and has the keyboard");

  const pid_t second = process::spawn({program});
  const auto status = process::waitForExit(second, 30s);
  if (!status) process::stop(second);
  check(status == 0, "a second start ends with status 0 (status " +
                         (status ? std::to_string(*status) : std::string("none: still running after 30 s")) + ")");
  // Polled, because the second program may have ended before the window manager has finished
  // restacking and moving the focus.
  const bool raised =
      x11::waitUntil([&] { return isAbove(display, first.window, cover) && focused(display) == first.window; }, 30s);
  check(raised, "the running window comes to the front, above the other window, with the keyboard");
  check(windowsTitled(display, kTitle) == 1,
        "one program window is shown (" + std::to_string(windowsTitled(display, kTitle)) + ")");
  check(processesOf(program) == 1, "one program process runs (" + std::to_string(processesOf(program)) + ")");
  // No exit status means the process is still running.
  check(process::waitForExit(first.pid, 0ms) == std::nullopt, "the first program runs on");
  XDestroyWindow(display, cover);
  XSync(display, False);
}

// The page server holds the folder and has no window: the program says so in a dialog and opens none.
void folderHeldByThePageServer(const x11::Connection& x, const std::string& program, const std::string& serve,
                               const fs::path& folder, const fs::path& scratch, const fs::path& screenshots) {
  const pid_t server = process::spawn({serve, "--port", "0", "--data-dir", folder.string()});
  // The server holds the folder once it has written itself into the lock file.
  const bool held = x11::waitUntil(
      [&] {
        // The whole text is compared, newline included, so a half-written file does not match. For
        // process 4321 it must read "verimora-serve 4321" and a line end.
        const auto text = readAll(folder / "verimora.lock");
        return text == "verimora-serve " + std::to_string(server) + "\n";
      },
      30s, 20ms);
  // If the server does not hold the folder, the program would have no reason to show its dialog,
  // so the rest is skipped.
  if (!check(held, "the page server holds the data folder")) return process::stop(server);

  const fs::path errors = scratch / "already-open.stderr";
  const pid_t pid = spawnCapturingErrors({program}, errors);
  const auto dialog = x11::waitForWindow(x.get(), kAlreadyOpenTitle, 60s);
  check(dialog.has_value(), std::string("a dialog titled \"") + kAlreadyOpenTitle + "\" says why");
  check(windowsTitled(x.get(), kTitle) == 0, "no program window opens beside it");
  if (dialog) {
    fs::create_directories(screenshots);
    // The picture has to be taken before the dialog is closed. It is a record for people; whether
    // it succeeds is not checked.
    const pid_t importer = process::spawn({"import", "-window", "root", (screenshots / "already-open.png").string()});
    process::waitForExit(importer, 30s);
    x11::sendDeleteWindow(x.get(), *dialog);
  }
  // Status 1 sets this refusal apart from a second start that raised a running window, which ends
  // with 0. If no dialog came, nothing was closed, and the program is stopped after 30 s.
  const auto status = process::waitForExit(pid, 30s);
  if (!status) process::stop(pid);
  check(status == 1, "closing the dialog ends the program with status 1");
  const std::string expected = std::string(kAlreadyOpenTitle) + ": Veri klasörü " + folder.string() +
                               " başka bir programda açık (verimora-serve, süreç " + std::to_string(server) +
                               "). Aynı veriler iki programda birden açılamaz; açık olanı kapatıp yeniden deneyin.\n";
  // Read after the program has ended, when its whole message is in the file.
  const std::string said = readAll(errors);
  check(said == expected, "standard error names the folder and its holder (\"" + said + "\")");

  kill(server, SIGTERM);
  check(process::waitForExit(server, 30s) == 0, "the page server ends with status 0");
}

}  // namespace

// Starts from an empty data home and runs the steps in an order they depend on: the program must
// be gone from the folder before the page server can take it. Status 2 is returned for wrong
// usage; otherwise the check list decides the status.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: second_start_test PROGRAM SERVE_PROGRAM DATA_HOME SCREENSHOT_DIR\n");
    return 2;
  }
  const std::string program = argv[1];
  const std::string serve = argv[2];
  const fs::path dataHome = argv[3];
  const fs::path screenshots = argv[4];
  fs::remove_all(dataHome);
  fs::create_directories(dataHome);
  // Set before anything is spawned, since children take over the environment as it is at that
  // moment.
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  const x11::Connection x;

  if (const auto doubled = twoStartsAtOnce(x, program)) {
    // Killed outright: the lock goes with the process, and its socket file is left behind.
    kill(doubled->pid, SIGKILL);
    // Waits for the process to be gone; a start made too early could still find the lock held.
    process::waitForExit(doubled->pid, 30s);
    if (const auto first = startReady(x, program, "the start after a SIGKILL")) {
      secondStartRaisesTheFirst(x, program, *first);
      closeCleanly(x, *first, "the first program");
    }
  }
  check(processesOf(program) == 0, "no program process is left");
  // "verimora-pro" under the data home is the folder the program uses by itself. The server is
  // given the same one explicitly, so the two collide.
  folderHeldByThePageServer(x, program, serve, dataHome / "verimora-pro", dataHome, screenshots);
  return check.finish("second start test");
}

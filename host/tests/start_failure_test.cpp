// start_failure_test PROGRAM SCRATCH_DIR
//
// A program that cannot open its data shows why in a dialog as well as on standard error,
// ends with a failure status once the dialog is closed, and leaves the data as it found it.

#include "check_list.hpp"
#include "process_probe.hpp"
#include "x11_probe.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

verimora::CheckList check;

constexpr char kDialogTitle[] = "Verimora PRO Demo başlatılamadı";

// A file that cannot be opened reads as an empty string, so a user file that has vanished fails
// the comparison below.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: start_failure_test PROGRAM SCRATCH_DIR\n");
    return 2;
  }
  const std::string program = argv[1];
  const fs::path scratch = argv[2];
  const verimora::x11::Connection x;

  // Each case puts something in the program's way with arrange and looks at the same thing again
  // with untouched. The name also serves as the folder name under the scratch directory, so names
  // must differ and be valid there.
  const struct {
    const char* name;
    std::function<void(const fs::path& appFolder)> arrange;
    std::function<bool(const fs::path& appFolder)> untouched;
  } cases[] = {
      {"a folder where the database belongs",
       [](const fs::path& folder) { fs::create_directories(folder / "verimora.db" / "içerik"); },
       [](const fs::path& folder) { return fs::is_directory(folder / "verimora.db" / "içerik"); }},
      {"a pipe where the database belongs",
       [](const fs::path& folder) {
         // The data folder itself is in order here; only the database path is blocked. The check
         // afterwards asks for the file type alone, because opening a pipe to read it would wait
         // for a writer.
         fs::create_directories(folder);
         ::mkfifo((folder / "verimora.db").c_str(), 0600);
       },
       [](const fs::path& folder) { return fs::is_fifo(folder / "verimora.db"); }},
      {"a file where the data folder belongs",
       [](const fs::path& folder) {
         // Only the parent is created, so that the path of the data folder is free for a plain
         // file.
         fs::create_directories(folder.parent_path());
         std::ofstream(folder) << "kullanıcının dosyası";
       },
       [](const fs::path& folder) { return readAll(folder) == "kullanıcının dosyası"; }},
  };

  for (const auto& c : cases) {
    const fs::path home = scratch / c.name;
    fs::remove_all(home);
    const fs::path appFolder = home / "verimora-pro";
    c.arrange(appFolder);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);

    // XDG_DATA_HOME is set before this call, so that the program looks for its data in this case's
    // folder.
    const pid_t pid = verimora::process::spawn({program});
    check(pid > 0, std::string(c.name) + ": program starts");
    if (pid <= 0) continue;
    const auto dialog = verimora::x11::waitForWindow(x.get(), kDialogTitle, 60s);
    check(dialog.has_value(), std::string(c.name) + ": a dialog titled \"" + kDialogTitle + "\" says why");
    // Without a dialog there is nothing to close, so the program is stopped here instead of
    // running on into the next case.
    if (!dialog) {
      verimora::process::stop(pid);
      continue;
    }
    verimora::x11::sendDeleteWindow(x.get(), *dialog);
    // If the wait runs out there is no status: the check for 1 fails and the program is then
    // stopped.
    const auto status = verimora::process::waitForExit(pid, 30s);
    check(status == 1, std::string(c.name) + ": closing the dialog ends the program with status 1");
    if (!status) verimora::process::stop(pid);
    // Looked at after the program has ended, so that anything it does to its data while closing
    // counts too.
    check(c.untouched(appFolder), std::string(c.name) + ": left as it was");
  }
  return check.finish("start failure test");
}

// close_keeps_typing_test PROGRAM DATA_HOME
//
// Text typed into the window just before the program is told to stop is kept: under Xvfb, type
// into a kept field with the keyboard, send SIGTERM at once, and find the text in the database
// and, after a restart, in the field. The page takes each key some time (the whole chicken page
// computes its tables again), and keys typed 5 ms apart come faster than that, so the last keys are
// still held back for the page when the stop arrives; a close that overtakes them loses them.

#include "check_list.hpp"
#include "process_probe.hpp"
#include "storage/database.hpp"
#include "x11_probe.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace process = verimora::process;
namespace x11 = verimora::x11;
using nlohmann::json;

verimora::CheckList check;

struct Field {
  const char* name;
  // Where the field sits in the 1440 x 900 window on the page shown at start.
  x11::Point at;
  // What the database holds before the first start, the field's text among it.
  std::function<void(verimora::Database&)> seed;
  const char* seeded;
  // The field's text as the database holds it.
  std::function<std::string(const verimora::Database&)> stored;
  // Typed one per round, each over the text before.
  std::vector<std::string> typed;
};

std::string textAt(const verimora::Database& database, std::string_view key, const json::json_pointer& at) {
  const auto value = database.get(key);
  if (!value || !value->contains(at) || !(*value)[at].is_string()) return "(nothing stored)";
  return (*value)[at].get<std::string>();
}

const Field kFields[] = {
    {"the whole chicken page's \"Kalçalı But\" sale price",
     {1170, 820},
     [](verimora::Database&) {},
     "95,00",
     [](const verimora::Database& database) {
       return textAt(database, "standards.working", json::json_pointer("/values/whole/prices/Kalçalı But"));
     },
     {"99,50", "101,25", "87,75"}},
    {"the daily entry's \"Günlük Not\"",
     {700, 600},
     [](verimora::Database& database) {
       database.put("preferences.lastSection", {{"sectionId", "trackingEntryContent"}, {"reportView", "monthly"}});
       database.put("daily.entry", {{"fields", {{"dailyNotes", "ilk not"}}}, {"amounts", json::object()}});
     },
     "ilk not",
     [](const verimora::Database& database) {
       return textAt(database, "daily.entry", json::json_pointer("/fields/dailyNotes"));
     },
     {"tarti tamam 12", "ekip degisti 3", "son kontrol 45"}},
};

bool run(const std::vector<std::string>& argv) { return process::output(argv).has_value(); }

struct Running {
  pid_t pid = -1;
  Window window = 0;
};

// Starts the program and waits until the field shows `expected`, which also proves the pointer is on it.
std::optional<Running> startShowing(const x11::Connection& x, const std::string& program, const Field& field,
                                    const std::string& expected, const std::string& when) {
  const pid_t pid = process::spawn({program});
  const auto window = x11::waitForWindowOf(x.get(), pid, 60s);
  std::optional<std::string> shown;
  const bool ready =
      window && x11::waitForPageReady(x.get(), *window, 60s) &&
      x11::waitUntil([&] { return (shown = x11::copiedFieldText(*window, field.at)) == expected; }, 60s, 200ms);
  if (!check(ready, when + ": the field reads \"" + expected + "\" (read \"" + shown.value_or("") + "\")")) {
    process::stop(pid);
    return std::nullopt;
  }
  return Running{pid, *window};
}

std::string storedText(const fs::path& database, const Field& field) {
  try {
    return field.stored(*verimora::Database::open(database).database);
  } catch (const std::exception& error) {
    return std::string("(unreadable: ") + error.what() + ")";
  }
}

void typeAndStop(const x11::Connection& x, const std::string& program, const fs::path& dataHome, const Field& field) {
  fs::remove_all(dataHome);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  const fs::path database = dataHome / "verimora-pro" / "verimora.db";
  {
    const auto opened = verimora::Database::open(database);
    // A returning user: the start-up guide would cover the page on a first start.
    opened.database->put("preferences.onboardingHidden", true);
    field.seed(*opened.database);
  }

  std::string before = field.seeded;
  for (const auto& text : field.typed) {
    const std::string round = std::string(field.name) + ", \"" + text + "\"";
    const auto running = startShowing(x, program, field, before, round);
    if (!running) return;
    // A fast typist; at 40 ms a key the page keeps up and a close that overtakes keys goes unseen.
    run({"xdotool", "type", "--delay", "5", text});
    kill(running->pid, SIGTERM);
    const auto status = process::waitForExit(running->pid, 30s);
    if (!status) process::stop(running->pid);
    check(status == 0, round + ": SIGTERM right after typing ends the program with status 0");
    const std::string stored = storedText(database, field);
    check(stored == text, round + ": the database holds the typed text (holds \"" + stored + "\")");
    before = stored;
  }
  // As the user sees it again.
  const std::string last = field.typed.back();
  if (const auto again = startShowing(x, program, field, last, std::string(field.name) + ", after a restart")) {
    x11::sendDeleteWindow(x.get(), again->window);
    const auto status = process::waitForExit(again->pid, 30s);
    if (!status) process::stop(again->pid);
    check(status == 0, "closing the window ends the program with status 0");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: close_keeps_typing_test PROGRAM DATA_HOME\n");
    return 2;
  }
  const std::string program = argv[1];
  const fs::path dataHome = argv[2];
  const x11::Connection x;
  int index = 0;
  for (const auto& field : kFields) typeAndStop(x, program, dataHome / std::to_string(++index), field);
  return check.finish("close keeps typing test");
}

// click_after_typing_test PROGRAM DATA_HOME
//
// A click on "Ekrandaki değerleri senaryo olarak kaydet" right after typing a calculation's name in
// "Hesapları Karşılaştır" saves the whole name: under Xvfb, type the name with the keyboard 5 ms a
// key and click the button at once, then find the name among the database's scenarios. WebKit
// holds keys back while the page handles the one before, but passes a button press on at once; a
// press that overtakes the keys moves the focus to the button, and the held keys are typed nowhere.

#include "check_list.hpp"
#include "process_probe.hpp"
#include "storage/database.hpp"
#include "x11_probe.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace process = verimora::process;
namespace x11 = verimora::x11;

verimora::CheckList check;

// In the 1440 x 900 window: the header's "⇄" button on the whole chicken page, and in the dialog it
// opens the name field and the save button beside it.
constexpr x11::Point kCompareButton{944, 262};
constexpr x11::Point kNameField{530, 484};
constexpr x11::Point kSaveButton{1029, 484};

bool run(const std::vector<std::string>& argv) { return process::output(argv).has_value(); }

bool click(Window window, x11::Point at) {
  return run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(at.x), std::to_string(at.y),
              "click", "1"});
}

std::vector<std::string> scenarioNames(const fs::path& database) {
  std::vector<std::string> names;
  try {
    for (const auto& scenario : verimora::Database::open(database).database->scenarios())
      names.push_back(scenario.name);
  } catch (const std::exception&) {
    // Read again on the next look: the program may be writing.
  }
  return names;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "\"" : ", \"") + name + "\"";
  return text.empty() ? "none" : text;
}

// Starts the program on a fresh database, opens the dialog and types `name` into it at 5 ms a key,
// clicks save at once, and looks for `name` among the saved scenarios.
void typeAndSave(const x11::Connection& x, const std::string& program, const fs::path& dataHome,
                 const std::string& name) {
  fs::remove_all(dataHome);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  const fs::path database = dataHome / "verimora-pro" / "verimora.db";
  // A returning user: the start-up guide would cover the page on a first start.
  verimora::Database::open(database).database->put("preferences.onboardingHidden", true);

  const pid_t pid = process::spawn({program});
  const auto window = x11::waitForWindowOf(x.get(), pid, 60s);
  if (!check(window && x11::waitForPageReady(x.get(), *window, 60s), "\"" + name + "\": the window opens")) {
    process::stop(pid);
    return;
  }
  // The dialog is open and the pointer on its name field once a typed probe reads back from it.
  const std::string probe = "deneme";
  std::optional<std::string> shown;
  click(*window, kCompareButton);
  const bool open = x11::waitUntil(
      [&] {
        // Whatever the field holds is selected and typed over.
        run({"xdotool", "mousemove", "--window", std::to_string(*window), std::to_string(kNameField.x),
             std::to_string(kNameField.y), "click", "1", "key", "ctrl+a"});
        run({"xdotool", "type", "--delay", "20", probe});
        shown = x11::copiedFieldText(*window, std::nullopt, 2s);
        if (shown == probe) return true;
        // The dialog may not have opened from the first click.
        click(*window, kCompareButton);
        return false;
      },
      60s, 500ms);
  if (check(open, "\"" + name + "\": the dialog opens with its name field (read \"" + shown.value_or("") + "\")")) {
    // The probe is still selected: the name types over it, and the button is pressed at once.
    run({"xdotool", "type", "--delay", "1", name});
    click(*window, kSaveButton);
    std::vector<std::string> saved;
    x11::waitUntil([&] { return !(saved = scenarioNames(database)).empty(); }, 30s, 100ms);
    check(saved.size() == 1 && saved.front() == name,
          "a click on save right after typing \"" + name + "\" saves the whole name (saved: " + listed(saved) + ")");
  }
  x11::sendDeleteWindow(x.get(), *window);
  const auto status = process::waitForExit(pid, 30s);
  if (!status) process::stop(pid);
  check(status == 0, "\"" + name + "\": closing the window ends the program with status 0");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: click_after_typing_test PROGRAM DATA_HOME\n");
    return 2;
  }
  const std::string program = argv[1];
  const fs::path dataHome = argv[2];
  const x11::Connection x;
  // The page takes a while for each key in the dialog, so at 5 ms a key the last ones are still
  // held back when the button is pressed.
  int round = 0;
  for (const std::string name :
       {"Kasim fiyatlari 98,50", "Aralik alis fiyati 102,75 yeni", "Ocak 2027 tahmini maliyet 87,25"}) {
    typeAndSave(x, program, dataHome / std::to_string(++round), name);
  }
  return check.finish("click after typing test");
}

// desktop_flow_test PROGRAM DATA_HOME
//
// A plant manager's price survives the desktop program: start it under Xvfb on
// its own data folder, type a sale price with the keyboard, close the window at
// once (the page's pending write must still land), start it again and read the
// price back from the window through the clipboard, as a user could. Then a
// shift typed into the daily entry is saved as a production record, after the
// confirmation an incomplete day asks for, and is still there after a restart.

#include "check_list.hpp"
#include "core/store.hpp"
#include "process_probe.hpp"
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

// The "Kalçalı But" sale price field of the whole chicken page, the page shown
// at start, in window pixels at 1440 x 900. Reading its value first proves the
// pointer is on it.
constexpr int kPriceX = 1170;
constexpr int kPriceY = 798;
constexpr const char* kProduct = "Kalçalı But";
constexpr const char* kInitialPrice = "95,00";
constexpr const char* kTypedPrice = "99,50";

// On the daily entry page at 1440 x 900, before anything is saved: the "Kalçalı
// But" amount field and the "Günlük Kaydı Kaydet" button.
constexpr int kAmountX = 407;
constexpr int kAmountY = 837;
constexpr int kSaveX = 1313;
constexpr int kSaveY = 205;
constexpr const char* kTypedAmount = "290";

struct Point {
  int x;
  int y;
};

// The splash is dark; the page behind it is light. The page is usable once its
// main area is light and two captures in a row agree (no fade still running).
// Tenths of the main area that are light.
int lightTenths(const x11::Pixels& pixels) {
  long long light = 0;
  long long total = 0;
  for (int y = 120; y < pixels.height - 20; y += 8) {
    for (int x = 240; x < pixels.width - 20; x += 8) {
      const auto rgb = pixels.at(x, y);
      const int luminance = static_cast<int>((((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff)) / 3);
      light += luminance > 200 ? 1 : 0;
      ++total;
    }
  }
  return total == 0 ? 0 : static_cast<int>(light * 10 / total);
}

bool pageSettled(Display* display, Window window, std::optional<x11::Pixels>& previous) {
  auto pixels = x11::capture(display, window);
  if (!pixels) return false;
  const bool light = lightTenths(*pixels) >= 7;
  const bool steady = previous && previous->rgb == pixels->rgb;
  previous = std::move(pixels);
  return light && steady;
}

// A dialog's backdrop darkens the page: only the dialog box stays light.
bool dialogShown(Display* display, Window window) {
  const auto pixels = x11::capture(display, window);
  return pixels && lightTenths(*pixels) <= 3;
}

bool run(const std::vector<std::string>& argv) { return process::output(argv).has_value(); }

enum class Focus { ClickField, AlreadyThere };

// The price field's text: (click it,) select all, copy, read the clipboard. Keys
// reach the page in order but a click can overtake keys still queued, so a field
// that was just typed into is read without clicking.
std::optional<std::string> fieldText(Window window, Focus focus, Point field = {kPriceX, kPriceY}) {
  const std::string sentinel = "-- nothing copied --";
  // xclip keeps the selection in the background until another program takes it.
  if (!run({"sh", "-c", "printf %s '" + sentinel + "' | xclip -selection clipboard -i >/dev/null 2>&1"}))
    return std::nullopt;
  if ((focus == Focus::ClickField && !run({"xdotool", "mousemove", "--window", std::to_string(window),
                                           std::to_string(field.x), std::to_string(field.y), "click", "1"})) ||
      !run({"xdotool", "key", "ctrl+a", "ctrl+c"})) {
    return std::nullopt;
  }
  std::optional<std::string> text;
  x11::waitUntil(
      [&] {
        text = process::output({"xclip", "-selection", "clipboard", "-o"});
        return text && *text != sentinel;
      },
      10s, 50ms);
  if (!text || *text == sentinel) return std::nullopt;
  return text;
}

struct Running {
  pid_t pid = -1;
  Window window = 0;
};

std::optional<Running> startSettled(const x11::Connection& x, const std::string& program, const char* when) {
  const pid_t pid = process::spawn({program});
  const auto window = x11::waitForWindow(x.get(), "Verimora PRO Demo", 60s);
  if (!check(window.has_value(), std::string(when) + ": the window is shown")) {
    process::stop(pid);
    return std::nullopt;
  }
  const bool ready =
      x11::waitForPageReady(x.get(), *window, 60s) &&
      x11::waitUntil(
          [&, previous = std::optional<x11::Pixels>()]() mutable { return pageSettled(x.get(), *window, previous); },
          60s, 100ms);
  if (!check(ready, std::string(when) + ": the splash has gone and the page is shown within 60 s")) {
    process::stop(pid);
    return std::nullopt;
  }
  return Running{pid, *window};
}

bool closeCleanly(const x11::Connection& x, const Running& running, const char* when) {
  x11::sendDeleteWindow(x.get(), running.window);
  const auto status = process::waitForExit(running.pid, 30s);
  if (!status) process::stop(running.pid);
  return check(status == 0, std::string(when) + ": closing the window ends the program with status 0");
}

std::string storedPrice(const fs::path& database) {
  try {
    const auto opened = verimora::Store::open(database);
    const auto working = opened.store->get("standards.working");
    if (!working) return "(nothing stored)";
    const auto* price = &(*working)["values"]["whole"]["prices"][kProduct];
    return price->is_string() ? price->get<std::string>() : price->dump();
  } catch (const std::exception& error) {
    return std::string("(unreadable: ") + error.what() + ")";
  }
}

// The production records kept in the database, as (date, shift, typed amounts).
std::vector<std::string> storedRecords(const fs::path& database) {
  std::vector<std::string> found;
  try {
    const auto opened = verimora::Store::open(database);
    for (const auto& listed : opened.store->recordsBetween("0001-01-01", "9999-12-31")) {
      const auto record = opened.store->findRecord(listed.id);
      if (!record) continue;
      found.push_back(record->date + " " + record->shift + " " + record->payload["typed"]["amounts"].dump());
    }
  } catch (const std::exception& error) {
    found.push_back(std::string("(unreadable: ") + error.what() + ")");
  }
  return found;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += (text.empty() ? "" : "; ") + line;
  return text.empty() ? "none" : text;
}

// Types one product amount into the day shown at start, saves it, confirms the
// question an incomplete day asks (Tab from "Vazgeç" to "Onayla", then Enter),
// and waits for the record to reach the database.
void saveTypedShift(const x11::Connection& x, const std::string& program, const fs::path& database) {
  const std::string expected = "2026-11-11 Gündüz {\"Kalçalı But\":\"290\"}";
  const auto running = startSettled(x, program, "daily entry start");
  if (!running) return;
  // An empty field copies nothing, so the pointer is proven by reading back what was typed.
  run({"xdotool", "mousemove", "--window", std::to_string(running->window), std::to_string(kAmountX),
       std::to_string(kAmountY), "click", "1"});
  run({"xdotool", "type", "--delay", "40", kTypedAmount});
  const auto typed = fieldText(running->window, Focus::AlreadyThere, {kAmountX, kAmountY});
  if (check(typed == kTypedAmount,
            "the Kalçalı But amount field shows the typed 290 (read \"" + typed.value_or("") + "\")")) {
    run({"xdotool", "mousemove", "--window", std::to_string(running->window), std::to_string(kSaveX),
         std::to_string(kSaveY), "click", "1"});
    // The question takes the focus when it opens; until then the keys would go elsewhere.
    const bool asked = check(x11::waitUntil([&] { return dialogShown(x.get(), running->window); }, 30s, 100ms),
                             "saving an incomplete day asks first");
    std::vector<std::string> records;
    if (asked) {
      run({"xdotool", "key", "Tab", "Return"});
      x11::waitUntil(
          [&] {
            records = storedRecords(database);
            return !records.empty();
          },
          30s, 100ms);
    }
    check(records == std::vector<std::string>{expected},
          "the database holds the saved shift (" + joined(records) + ")");
  }
  closeCleanly(x, *running, "daily entry start");

  if (const auto again = startSettled(x, program, "start after saving")) {
    const auto records = storedRecords(database);
    check(records == std::vector<std::string>{expected},
          "after a restart the shift is still saved (" + joined(records) + ")");
    closeCleanly(x, *again, "start after saving");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: desktop_flow_test PROGRAM DATA_HOME\n");
    return 2;
  }
  const std::string program = argv[1];
  const fs::path dataHome = argv[2];
  const fs::path database = dataHome / "verimora-pro" / "verimora.db";
  fs::remove_all(dataHome);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  // A returning user: the start-up guide would cover the page on a first start.
  verimora::Store::open(database).store->put("preferences.onboardingHidden", true);

  const x11::Connection x;
  if (const auto first = startSettled(x, program, "first start")) {
    const auto before = fieldText(first->window, Focus::ClickField);
    const bool onField = check(before == kInitialPrice, std::string("the ") + kProduct + " price field reads " +
                                                            kInitialPrice + " (read \"" + before.value_or("") + "\")");
    if (onField) {
      // Typed, seen in the field, and the window closed straight away: the page's
      // pending write must land before the program ends.
      run({"xdotool", "type", "--delay", "40", kTypedPrice});
      const auto typed = fieldText(first->window, Focus::AlreadyThere);
      check(typed == kTypedPrice,
            std::string("the field shows the typed ") + kTypedPrice + " (read \"" + typed.value_or("") + "\")");
    }
    if (closeCleanly(x, *first, "first start") && onField) {
      const auto stored = storedPrice(database);
      check(stored == kTypedPrice, "the database holds the typed price (" + stored + ")");

      if (const auto second = startSettled(x, program, "second start")) {
        const auto after = fieldText(second->window, Focus::ClickField);
        check(after == kTypedPrice, std::string("after the restart the field reads ") + kTypedPrice + " (read \"" +
                                        after.value_or("") + "\")");
        closeCleanly(x, *second, "second start");
      }
    }
  }
  // The next start opens on the daily entry page, as a user who left it there.
  verimora::Store::open(database).store->put("preferences.lastSection",
                                             {{"sectionId", "trackingEntryContent"}, {"reportView", "monthly"}});
  saveTypedShift(x, program, database);
  return check.finish("desktop flow test");
}

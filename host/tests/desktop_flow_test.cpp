// desktop_flow_test PROGRAM DATA_HOME SCREENSHOT_DIR
//
// A plant manager's price survives the desktop program: start it under Xvfb on
// its own data folder, type a sale price with the keyboard, close the window at
// once (the page's pending write must still land), start it again and read the
// price back from the window through the clipboard, as a user could. Then a
// shift typed into the daily entry is saved as a production record, after the
// confirmation an incomplete day asks for, and is still there after a restart.
// Last, that record is backed up through the system's save dialog into the
// suggested folder, deleted, and restored from the file through the open dialog.

#include "backup/backup_file.hpp"
#include "check_list.hpp"
#include "process_probe.hpp"
#include "storage/database.hpp"
#include "x11_probe.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
constexpr int kPriceY = 820;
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

using x11::Point;

// At 1440 x 900: the header's "Ayarlar", the settings' two backup buttons, and the restore
// preview's "Güvenli Geri Yükle".
constexpr Point kSettings{1130, 43};
constexpr Point kCreateBackup{569, 553};
constexpr Point kRestoreBackup{779, 553};
constexpr Point kConfirmRestore{976, 745};
// Inside the two red buttons, left of their white labels.
constexpr Point kCreateBackupFill{472, 553};
constexpr Point kConfirmRestoreFill{895, 745};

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
  return x11::copiedFieldText(window, focus == Focus::ClickField ? std::optional<Point>(field) : std::nullopt);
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
    const auto opened = verimora::Database::open(database);
    const auto working = opened.database->get("standards.working");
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
    const auto opened = verimora::Database::open(database);
    for (const auto& listed : opened.database->recordsBetween("0001-01-01", "9999-12-31")) {
      const auto record = opened.database->findRecord(listed.id);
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

bool click(Window window, Point at) {
  return run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(at.x), std::to_string(at.y),
              "click", "1"});
}

// A red button is drawn at `at`: the settings' "Yedek Dosyası Oluştur", the preview's "Güvenli Geri Yükle".
bool redButtonAt(Display* display, Window window, Point at) {
  const auto pixels = x11::capture(display, window, x11::Geometry{at.x, at.y, 1, 1});
  if (!pixels) return false;
  const auto rgb = pixels->at(0, 0);
  return ((rgb >> 16) & 0xff) > 170 && ((rgb >> 8) & 0xff) < 90 && (rgb & 0xff) < 90;
}

// What `window` shows once two captures in a row agree.
std::optional<x11::Pixels> steadyCapture(Display* display, Window window) {
  std::optional<x11::Pixels> previous;
  std::optional<x11::Pixels> steady;
  x11::waitUntil(
      [&] {
        auto pixels = x11::capture(display, window);
        if (pixels && previous && previous->rgb == pixels->rgb)
          steady = std::move(pixels);
        else
          previous = std::move(pixels);
        return steady.has_value();
      },
      10s, 50ms);
  return steady;
}

std::vector<fs::path> backupsIn(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".json") found.push_back(entry.path());
  }
  return found;
}

// The records of a backup file, as (date, shift); a file that does not read gives the reason.
std::vector<std::string> backedUpRecords(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    std::vector<std::string> found;
    for (const auto& record : verimora::readBackup(text).records) found.push_back(record.date + " " + record.shift);
    return found;
  } catch (const std::exception& error) {
    return {std::string("(unreadable: ") + error.what() + ")"};
  }
}

// Opens the settings and presses one of its backup buttons, then waits for the file dialog.
std::optional<Window> openFileDialog(const x11::Connection& x, Window window, Point button, const char* title) {
  click(window, kSettings);
  // Clicked once the dialog has stopped moving in.
  std::optional<x11::Pixels> previous;
  const bool shown = x11::waitUntil(
      [&] {
        auto pixels = x11::capture(x.get(), window);
        const bool steady = pixels && previous && previous->rgb == pixels->rgb;
        previous = std::move(pixels);
        return steady && redButtonAt(x.get(), window, kCreateBackupFill);
      },
      30s, 100ms);
  if (!shown) return std::nullopt;
  click(window, button);
  return x11::waitForWindow(x.get(), title, 30s);
}

void backUpAndRestoreThroughDialogs(const x11::Connection& x, const std::string& program, const fs::path& database,
                                    const fs::path& home, const fs::path& screenshots) {
  const fs::path folder = home / "Documents" / "Verimora PRO Yedekleri";
  const auto before = storedRecords(database);
  fs::path backup;
  if (const auto running = startSettled(x, program, "backup start")) {
    const auto dialog = openFileDialog(x, running->window, kCreateBackup, "Yedek Dosyası Oluştur");
    fs::create_directories(screenshots);
    if (!dialog) run({"import", "-window", "root", (screenshots / "backup-save-dialog-missing.png").string()});
    if (check(dialog.has_value(), "\"Yedek Dosyası Oluştur\" opens the system's save dialog")) {
      const auto shot = (screenshots / "backup-save-dialog.png").string();
      run({"import", "-window", "root", shot});
      check(fs::is_directory(folder), "the suggested folder exists: " + folder.string());
      // The dialog opens in the suggested folder with the suggested name: Enter saves there.
      run({"xdotool", "key", "Return"});
      std::vector<fs::path> written;
      x11::waitUntil(
          [&] {
            written = backupsIn(folder);
            return !written.empty();
          },
          30s, 100ms);
      if (check(written.size() == 1, "one backup file is written in " + folder.string())) {
        backup = written.front();
        check(backup.filename().string().rfind("verimora-yedek-", 0) == 0,
              "its name holds date and time: " + backup.filename().string());
        const auto records = backedUpRecords(backup);
        check(records == std::vector<std::string>{"2026-11-11 Gündüz"},
              "the backup holds the saved shift (" + joined(records) + ")");
      }
    }
    closeCleanly(x, *running, "backup start");
  }
  if (backup.empty()) return;

  // The shift is lost from the database, and restored from the file.
  {
    const auto opened = verimora::Database::open(database);
    for (const auto& listed : opened.database->recordsBetween("0001-01-01", "9999-12-31"))
      opened.database->removeRecord(listed.id);
  }
  check(storedRecords(database).empty(), "the shift is deleted before the restore");
  if (const auto running = startSettled(x, program, "restore start")) {
    const auto dialog = openFileDialog(x, running->window, kRestoreBackup, "Yedekten Geri Yükle");
    if (check(dialog.has_value(), "\"Yedekten Geri Yükle\" opens the system's open dialog")) {
      // Pasted whole: typed key by key, the location field's completion would change the path.
      run({"sh", "-c", "printf %s \"$0\" | xclip -selection clipboard -i >/dev/null 2>&1", backup.string()});
      // The paste lands later than the keys: Enter waits until the pasted path is drawn.
      run({"xdotool", "key", "ctrl+l"});
      const auto unpasted = steadyCapture(x.get(), *dialog);
      run({"xdotool", "key", "ctrl+v"});
      x11::waitUntil(
          [&] {
            const auto now = steadyCapture(x.get(), *dialog);
            return now && unpasted && now->rgb != unpasted->rgb;
          },
          10s, 100ms);
      run({"xdotool", "key", "Return"});
      const bool previewed =
          x11::waitUntil([&] { return redButtonAt(x.get(), running->window, kConfirmRestoreFill); }, 30s, 100ms);
      if (!previewed) run({"import", "-window", "root", (screenshots / "restore-preview-missing.png").string()});
      if (check(previewed, "the restore preview shows the chosen backup")) {
        click(running->window, kConfirmRestore);
        std::vector<std::string> records;
        x11::waitUntil(
            [&] {
              records = storedRecords(database);
              return records == before;
            },
            30s, 100ms);
        check(records == before, "the restore brings the shift back (" + joined(records) + ")");
      }
    }
    closeCleanly(x, *running, "restore start");
  }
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
  if (argc != 4) {
    std::fprintf(stderr, "usage: desktop_flow_test PROGRAM DATA_HOME SCREENSHOT_DIR\n");
    return 2;
  }
  const std::string program = argv[1];
  const fs::path dataHome = argv[2];
  const fs::path screenshots = argv[3];
  const fs::path database = dataHome / "verimora-pro" / "verimora.db";
  fs::remove_all(dataHome);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  // Backups go to the documents folder of this home; GTK keeps its dialog settings in memory.
  const fs::path home = dataHome / "home";
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dataHome / "config").c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  // A returning user: the start-up guide would cover the page on a first start.
  verimora::Database::open(database).database->put("preferences.onboardingHidden", true);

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
  verimora::Database::open(database).database->put("preferences.lastSection",
                                                   {{"sectionId", "trackingEntryContent"}, {"reportView", "monthly"}});
  saveTypedShift(x, program, database);
  backUpAndRestoreThroughDialogs(x, program, database, home, screenshots);
  return check.finish("desktop flow test");
}

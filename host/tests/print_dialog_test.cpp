// print_dialog_test PROGRAM DATA_HOME SAVED_SHIFT_JSON SCREENSHOTS
//
// The real program on its own data folder with six saved shifts of November 2026 opens on that
// month's report. Its "Yazdır / PDF" opens GTK's print dialog; "Print to File" prints into the
// documents folder under the report's own name, a PDF of a few pages that an e-mail takes, and
// the window keeps its title.

#include "check_list.hpp"
#include "process_probe.hpp"
#include "storage/database.hpp"
#include "x11_probe.hpp"

#include <nlohmann/json.hpp>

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
using x11::Point;

verimora::CheckList check;

constexpr const char* kTitle = "Verimora PRO Demo";
constexpr const char* kFileName = "Aylık Rapor Kasım 2026.pdf";
// At 1440 x 900, scrolled to the foot of the monthly report: inside the red "Yazdır / PDF".
constexpr Point kPrintButton{1320, 820};
// In GTK's print dialog: the first printer of the list, "Print to File" where no other is set up.
constexpr Point kFirstPrinter{80, 87};

bool run(const std::vector<std::string>& argv) { return process::output(argv).has_value(); }

bool redAt(Display* display, Window window, Point at) {
  const auto pixels = x11::capture(display, window, x11::Geometry{at.x, at.y, 1, 1});
  if (!pixels) return false;
  const auto rgb = pixels->at(0, 0);
  return ((rgb >> 16) & 0xff) > 170 && ((rgb >> 8) & 0xff) < 90 && (rgb & 0xff) < 90;
}

std::optional<Window> printDialog(Display* display) {
  for (const char* title : {"Print", "Yazdır"}) {
    if (auto found = x11::findWindow(display, title)) return found;
  }
  return std::nullopt;
}

void seed(const fs::path& database, const fs::path& savedShift) {
  std::ifstream file(savedShift);
  const auto shared = nlohmann::json::parse(file);
  const auto& record = shared.at("record");
  auto opened = verimora::Database::open(database);
  auto& db = *opened.database;
  db.put("preferences.onboardingHidden", true);
  db.put("preferences.lastSection", {{"sectionId", "trackingMonthlyContent"}, {"reportView", "monthly"}});
  const std::vector<std::pair<std::string, std::string>> shifts{{"2026-11-02", "Gündüz"}, {"2026-11-02", "Akşam"},
                                                                {"2026-11-03", "Gündüz"}, {"2026-11-04", "Gece"},
                                                                {"2026-11-05", "Gündüz"}, {"2026-11-06", "Akşam"}};
  int n = 0;
  for (const auto& [date, shift] : shifts) {
    auto payload = record.at("payload");
    payload["date"] = date;
    payload["shift"] = shift;
    const std::string id = "5f0c6a52-0000-4000-8000-00000000000" + std::to_string(++n);
    db.addRecord(id, date, shift, record.at("summary"), payload);
  }
}

// A PDF's pages, as Skia writes them: one "/Type /Page" object each.
int pdfPages(const std::string& bytes) {
  int pages = 0;
  for (auto at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1)) {
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: print_dialog_test PROGRAM DATA_HOME SAVED_SHIFT_JSON SCREENSHOTS\n");
    return 2;
  }
  const std::string program = argv[1];
  const fs::path dataHome = argv[2];
  const fs::path screenshots = argv[4];
  fs::remove_all(dataHome);
  const fs::path home = dataHome / "home";
  const fs::path documents = home / "Documents";
  fs::create_directories(documents);
  fs::create_directories(screenshots);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dataHome / "config").c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  seed(dataHome / "verimora-pro" / "verimora.db", argv[3]);

  const x11::Connection x;
  const pid_t pid = process::spawn({program});
  const auto window = x11::waitForWindow(x.get(), kTitle, 60s);
  if (!check(window.has_value() && x11::waitForPageReady(x.get(), *window, 60s), "the window shows its page")) {
    process::stop(pid);
    return check.finish("print dialog test");
  }
  const auto shot = [&](const char* name) { run({"import", "-window", "root", (screenshots / name).string()}); };

  // The foot of the report, where its buttons are: End once the page has the keyboard.
  const bool atFoot = x11::waitUntil(
      [&] {
        run({"xdotool", "mousemove", "--window", std::to_string(*window), "720", "500", "click", "1", "key", "End"});
        return x11::waitUntil([&] { return redAt(x.get(), *window, kPrintButton); }, 2s, 100ms);
      },
      45s, 500ms);
  if (!check(atFoot, "the monthly report's \"Yazdır / PDF\" is on screen")) shot("print-button-missing.png");

  std::optional<Window> dialog;
  if (atFoot) {
    run({"xdotool", "mousemove", "--window", std::to_string(*window), std::to_string(kPrintButton.x),
         std::to_string(kPrintButton.y), "click", "1"});
    dialog = x11::waitUntil([&] { return printDialog(x.get()).has_value(); }, 30s, 100ms) ? printDialog(x.get())
                                                                                          : std::nullopt;
    if (!check(dialog.has_value(), "\"Yazdır / PDF\" opens GTK's print dialog")) shot("print-dialog-missing.png");
  }
  const fs::path printed = documents / kFileName;
  if (dialog) {
    // Choose the printer, then Enter prints with the file the dialog offers.
    run({"xdotool", "mousemove", "--window", std::to_string(*dialog), std::to_string(kFirstPrinter.x),
         std::to_string(kFirstPrinter.y), "click", "1"});
    shot("print-dialog.png");
    run({"xdotool", "key", "Return"});
    const bool written = x11::waitUntil(
        [&, last = std::uintmax_t{0}]() mutable {
          std::error_code error;
          const auto size = fs::file_size(printed, error);
          const bool steady = !error && size > 0 && size == last;
          last = error ? 0 : size;
          return steady;
        },
        60s, 250ms);
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(documents)) found.push_back(entry.path().filename().string());
    std::string names;
    for (const auto& name : found) names += (names.empty() ? "" : ", ") + name;
    if (check(written, std::string("the print is written to Documents/") + kFileName +
                           " (found: " + (names.empty() ? "nothing" : names) + ")")) {
      std::ifstream file(printed, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      const int pages = pdfPages(bytes);
      check(bytes.starts_with("%PDF-"), "the file is a PDF");
      check(bytes.size() < 500'000, "the PDF is under 500 kB (" + std::to_string(bytes.size()) + " bytes)");
      check(pages >= 1 && pages <= 2, "the month prints on one or two pages (" + std::to_string(pages) + ")");
    }
  }
  check(x11::windowTitle(x.get(), *window) == kTitle, std::string("the window keeps its title \"") + kTitle + "\"");

  x11::sendDeleteWindow(x.get(), *window);
  const auto status = process::waitForExit(pid, 30s);
  if (!status) process::stop(pid);
  check(status == 0, "closing the window ends the program with status 0");
  return check.finish("print dialog test");
}

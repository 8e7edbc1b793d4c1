// Desktop program: builds the configuration, opens the main window and runs the
// event loop until the window is closed.

#include "core/app_config.hpp"
#include "core/command_queue.hpp"
#include "core/database.hpp"
#include "core/host_commands.hpp"
#include "shell/gtk_backup_dialogs.hpp"
#include "shell/gtk_main_window.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <linux/close_range.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int kStartFailedStatus = 1;
constexpr char kStartFailedTitle[] = "Verimora PRO Demo başlatılamadı";

// Whether GTK reached the screen, so a failure can be shown there too.
bool screenReady = false;

// A user who started the program from a menu never sees standard error: once there is a screen,
// the reason is shown there as well, and the program ends when it is closed.
[[noreturn]] void failStart(const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n", kStartFailedTitle, reason.c_str());
  std::fflush(stderr);
  if (screenReady) {
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", kStartFailedTitle);
    // Our own label: the stock one follows the system's language, the program speaks Turkish.
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Kapat", GTK_RESPONSE_CLOSE);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), kStartFailedTitle);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_run(GTK_DIALOG(dialog));
  }
  std::_Exit(kStartFailedStatus);
}

// Shuts off WebKit's remote inspector, which would otherwise let another
// process debug the page when these variables are set.
void blockOutsideDebugging() {
  for (const char* variable : {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"}) {
    g_unsetenv(variable);
  }
}

// $XDG_DATA_HOME/verimora-pro/verimora.db, by default under ~/.local/share.
std::filesystem::path databasePath(std::string_view packageName) {
  return std::filesystem::path(g_get_user_data_dir()) / std::string(packageName) / "verimora.db";
}

// Waits for the database being opened on its own thread; a failure ends the start here, on the main thread.
verimora::Database::Opened openedDatabase(std::future<verimora::Database::Opened>& opening) {
  try {
    auto opened = opening.get();
    if (opened.report.recovered) {
      std::fprintf(stderr, "Verimora PRO Demo: %s Eski dosya: %s\n", opened.report.reason.c_str(),
                   opened.report.setAsidePath.c_str());
    }
    return opened;
  } catch (const std::exception& e) {
    failStart(e.what());
  }
}

// Set for a program image started again by restartAfterWebProcessLoss().
constexpr char kRestartsVariable[] = "VERIMORA_WEB_PROCESS_RESTARTS";
constexpr int kMaxRestarts = 2;

// WebKit ends the whole program (g_error) when a web process dies before it has reported its process
// id, the first fraction of a second of its life. Starting the program image again shows the user the
// page with what was kept, instead of a window that vanishes.
void restartAfterWebProcessLoss() {
  const char* done = g_getenv(kRestartsVariable);
  const int restarts = done != nullptr ? std::atoi(done) : 0;
  if (restarts >= kMaxRestarts) return;
  const std::string next = std::to_string(restarts + 1);
  // No allocation-free path is needed: the process is about to end in any case.
  ::setenv(kRestartsVariable, next.c_str(), 1);
  std::fprintf(stderr, "Verimora PRO Demo: sayfanın süreci başlarken kapandı; program yeniden başlatılıyor\n");
  std::fflush(stderr);
  // Every descriptor closes with the old image: its window, and its helper processes' connections,
  // which ends them.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int descriptor = 3; descriptor < 65536; ++descriptor) ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  }
  char name[] = "verimora-pro";
  char* const argv[] = {name, nullptr};
  ::execv("/proc/self/exe", argv);
}

bool reportsLostWebProcess(const GLogField* fields, gsize count) {
  for (gsize i = 0; i < count; ++i) {
    if (std::string_view(fields[i].key) != "MESSAGE" || fields[i].length != -1) continue;
    return std::string_view(static_cast<const char*>(fields[i].value)).find("readPIDFromPeer") !=
           std::string_view::npos;
  }
  return false;
}

GLogWriterOutput logWriter(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  const GLogWriterOutput written = g_log_writer_default(level, fields, count, data);
  if ((level & G_LOG_LEVEL_ERROR) != 0 && reportsLostWebProcess(fields, count)) restartAfterWebProcessLoss();
  return written;
}

struct EventLoop {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  ~EventLoop() { g_main_loop_unref(loop); }
};

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  blockOutsideDebugging();
  g_log_set_writer_func(logWriter, nullptr, nullptr);

  auto outcome = verimora::buildConfigurationOnWorkerThread();
  if (!outcome.config) {
    std::fprintf(stderr, "%s\n", outcome.message.c_str());
    return outcome.exitStatus;
  }
  const verimora::AppConfig& config = *outcome.config;

  // The command line is not ours to read: GTK gets no arguments either.
  g_set_prgname(std::string(config.identity.packageName).c_str());
  g_set_application_name(std::string(config.identity.productName).c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    failStart("ekrana bağlanılamadı (DISPLAY veya WAYLAND_DISPLAY yok ya da erişilemiyor)");
  }
  // GTK took the whole locale from the system: a Turkish LC_NUMERIC would put "319888,02" into files.
  std::setlocale(LC_NUMERIC, "C");
  screenReady = true;

  // Opened only once a window can be shown, so a start without a display leaves no file behind, and
  // beside the building of the window and the start of the page's web process instead of before them.
  auto opening = std::async(std::launch::async, [path = databasePath(config.identity.packageName)] {
    return verimora::Database::open(path);
  });

  std::unique_ptr<verimora::gtk::MainWindow> window;
  // Filled once the database is open, before the main loop runs, which is the only way a page call can arrive.
  verimora::HostCommandTable commands;
  // The store_* and record commands wait on the disk; they run here, in order, while the window keeps drawing.
  verimora::CommandQueue background;

  EventLoop eventLoop;
  window = std::make_unique<verimora::gtk::MainWindow>(
      config, commands, background, [&eventLoop] { g_main_loop_quit(eventLoop.loop); },
      [](const std::string& reason) { failStart(reason); });

  for (int stopSignal : {SIGTERM, SIGINT}) {
    g_unix_signal_add(
        stopSignal,
        [](gpointer opaque) -> gboolean {
          static_cast<verimora::gtk::MainWindow*>(opaque)->requestClose();
          return G_SOURCE_CONTINUE;
        },
        window.get());
  }

  window->show();
  const auto opened = openedDatabase(opening);
  verimora::BackupDesk backups(opened.database.get(), std::string(config.identity.version));
  commands = verimora::makeHostCommands({
      .productPageUrl = config.productPageUrl,
      .onPageReady =
          [&window] {
            if (window) window->markPageReady();
          },
      .database = opened.database.get(),
      .backups = &backups,
      .fileDialogs = true,
  });
  verimora::gtk::addBackupDialogCommands(commands, backups, background,
                                         [&window] { return window ? window->toplevel() : nullptr; });
  verimora::gtk::addExportDialogCommand(commands, background,
                                        [&window] { return window ? window->toplevel() : nullptr; });

  g_main_loop_run(eventLoop.loop);
  window.reset();
  // Writes the page already sent still finish, and all of them before the database closes.
  background.stop();
  return 0;
}

// Desktop program: builds the configuration, opens the main window and runs the
// event loop until the window is closed.

#include "app/app_config.hpp"
#include "app/shared_server.hpp"
#include "bridge/command_queue.hpp"
#include "bridge/host_commands.hpp"
#include "platform/secret_store.hpp"
#include "shell/gtk_backup_dialogs.hpp"
#include "shell/gtk_main_window.hpp"
#include "shell/gtk_object.hpp"
#include "storage/data_folder_lock.hpp"
#include "storage/data_location.hpp"
#include "storage/database.hpp"
#include "storage/safety_copy.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

namespace fs = std::filesystem;

constexpr int kStartFailedStatus = 1;
constexpr char kStartFailedTitle[] = "Verimora PRO Demo başlatılamadı";
constexpr char kAlreadyOpenTitle[] = "Verimora PRO Demo zaten açık";

// Whether GTK reached the screen, so a failure can be shown there too.
bool screenReady = false;

// A user who started the program from a menu never sees standard error: once there is a screen,
// the reason is shown there as well, and the program ends when it is closed.
[[noreturn]] void endStart(const char* title, const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n", title, reason.c_str());
  std::fflush(stderr);
  if (screenReady) {
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", title);
    // Our own label: the stock one follows the system's language, the program speaks Turkish.
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Kapat", GTK_RESPONSE_CLOSE);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_run(GTK_DIALOG(dialog));
  }
  std::_Exit(kStartFailedStatus);
}

[[noreturn]] void failStart(const std::string& reason) { endStart(kStartFailedTitle, reason); }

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

// A later start of the program on the same data folder asks the running one to show its window
// with one line: "present", then a space and the launcher's startup id when it has one. The
// answer "ok" means the window is in front; a holder that is closing hangs up without one.
constexpr std::string_view kPresentRequest = "present";
constexpr std::string_view kPresentedReply = "ok\n";
constexpr std::size_t kLongestPresentRequest = 512;

// Where the program holding `folder` listens for later starts: the user's runtime folder, named
// by a hash of the data folder so that a long path still fits a socket address. Empty when even
// that does not fit.
fs::path presentSocketPath(const fs::path& folder, std::string_view packageName) {
  fs::path path =
      fs::path(g_get_user_runtime_dir()) / (std::string(packageName) + "-" + verimora::dataFolderKey(folder) + ".sock");
  if (path.native().size() >= sizeof(sockaddr_un::sun_path)) return {};
  return path;
}

// A startup id travels inside the request line, so only what a launcher writes is taken: printable
// ASCII without spaces.
bool isStartupId(std::string_view id) {
  if (id.empty() || id.size() > 256) return false;
  for (const char c : id) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

// Asks the program listening on `socketPath` to bring its window to the front and waits for its
// answer until `deadline`; true once it says the window is in front.
bool askToPresent(const fs::path& socketPath, const std::string& startupId,
                  std::chrono::steady_clock::time_point deadline) {
  if (socketPath.empty()) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.native().copy(address.sun_path, sizeof address.sun_path - 1);
  std::string reply;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string request =
        std::string(kPresentRequest) + (isStartupId(startupId) ? " " + startupId : std::string()) + "\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[16];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0 || reply.size() > kPresentedReply.size()) break;
        reply.append(buffer, static_cast<std::size_t>(got));
        if (reply.find('\n') != std::string::npos) break;
      }
    }
  }
  ::close(fd);
  return reply == kPresentedReply;
}

std::string alreadyOpenReason(const fs::path& folder, const std::optional<verimora::DataFolderHolder>& holder) {
  return "Veri klasörü " + folder.string() + " başka bir programda açık" +
         (holder ? " (" + verimora::describeHolder(*holder) + ")" : std::string()) +
         ". Aynı veriler iki programda birden açılamaz; açık olanı kapatıp yeniden deneyin.";
}

// The data folder for this process, held until it ends; or nothing when the program already
// running on it has brought its window to the front instead. A holder that is closing gets a few
// seconds to let go; one that neither answers nor lets go, or that has no window (the page
// server), is named in a dialog.
std::optional<verimora::DataFolderLock> holdDataFolder(const fs::path& folder, std::string_view packageName,
                                                       const std::string& startupId) {
  using Clock = std::chrono::steady_clock;
  // A closing window keeps its folder while the page keeps what it holds: three seconds at most.
  const auto deadline = Clock::now() + std::chrono::seconds(8);
  const fs::path socketPath = presentSocketPath(folder, packageName);
  for (;;) {
    try {
      if (auto lock = verimora::DataFolderLock::tryAcquire(folder, packageName)) return lock;
    } catch (const verimora::DataFolderLockError& e) {
      failStart(e.what());
    }
    // Unknown while a holder that has just taken the lock has not yet written itself in.
    const auto holder = verimora::DataFolderLock::holderOf(folder);
    const bool windowed = !holder || holder->program == packageName;
    // A holder whose loop is held up gets asked again, in case it lets go of the folder meanwhile.
    const auto answerBy = std::min(deadline, Clock::now() + std::chrono::seconds(2));
    if (windowed && askToPresent(socketPath, startupId, answerBy)) return std::nullopt;
    if (!windowed || Clock::now() >= deadline) endStart(kAlreadyOpenTitle, alreadyOpenReason(folder, holder));
    g_usleep(50'000);
  }
}

// Listens for later starts on the same data folder and brings the window to the front for each.
class PresentService {
 public:
  // `present` shows the window for a launcher's startup id (maybe empty); false when there is no
  // window to show, as while it closes.
  PresentService(fs::path socketPath, std::function<bool(const std::string& startupId)> present)
      : socketPath_(std::move(socketPath)), present_(std::move(present)) {
    if (socketPath_.empty()) return;
    // Whoever holds the data folder owns this name; a file left by a holder that was killed goes.
    ::unlink(socketPath_.c_str());
    const ObjectPtr<GSocketAddress> address(g_unix_socket_address_new(socketPath_.c_str()));
    GError* error = nullptr;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), address.get(), G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error)) {
      // Not fatal: a later start then says in a dialog that the program is already open.
      std::fprintf(stderr, "Verimora PRO Demo: %s dinlenemiyor: %s\n", socketPath_.c_str(), error->message);
      g_error_free(error);
      socketPath_.clear();
      return;
    }
    ::chmod(socketPath_.c_str(), 0600);
    g_signal_connect(service_.get(), "incoming", G_CALLBACK(onIncoming), this);
    g_socket_service_start(service_.get());
  }
  ~PresentService() { stop(); }
  PresentService(const PresentService&) = delete;
  PresentService& operator=(const PresentService&) = delete;

  // Stops listening: a later start is then refused at once and waits for the folder instead of
  // for an answer that no running loop would give.
  void stop() {
    g_cancellable_cancel(cancellable_.get());
    g_signal_handlers_disconnect_by_data(service_.get(), this);
    g_socket_service_stop(service_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
    if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
    socketPath_.clear();
  }

 private:
  template <class T>
  using ObjectPtr = verimora::gtk::ObjectPtr<T>;

  // One caller's request on its way in; once the service is gone it only notices that and ends.
  struct Request {
    PresentService* service;
    ObjectPtr<GSocketConnection> connection;
    ObjectPtr<GCancellable> cancellable;  // the service's, cancelled when it goes
    std::string text;
    char buffer[128];
  };

  static gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer opaque) {
    auto* self = static_cast<PresentService*>(opaque);
    // A caller that connects and never writes is dropped instead of held forever.
    g_socket_set_timeout(g_socket_connection_get_socket(connection), 5);
    readMore(std::unique_ptr<Request>(
        new Request{self,
                    ObjectPtr<GSocketConnection>(G_SOCKET_CONNECTION(g_object_ref(connection))),
                    ObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(self->cancellable_.get()))),
                    {},
                    {}}));
    return TRUE;
  }

  static void readMore(std::unique_ptr<Request> request) {
    GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(request->connection.get()));
    g_input_stream_read_async(input, request->buffer, sizeof request->buffer, G_PRIORITY_DEFAULT,
                              request->cancellable.get(), onRead, request.get());
    static_cast<void>(request.release());  // onRead takes it back
  }

  static void onRead(GObject* stream, GAsyncResult* result, gpointer opaque) {
    std::unique_ptr<Request> request(static_cast<Request*>(opaque));
    const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    if (got > 0 && !g_cancellable_is_cancelled(request->cancellable.get())) {
      request->text.append(request->buffer, static_cast<std::size_t>(got));
      const auto end = request->text.find('\n');
      if (end == std::string::npos && request->text.size() < kLongestPresentRequest) {
        return readMore(std::move(request));
      }
      if (end != std::string::npos) request->service->answer(request->connection.get(), request->text.substr(0, end));
    }
    g_io_stream_close(G_IO_STREAM(request->connection.get()), nullptr, nullptr);
  }

  void answer(GSocketConnection* connection, std::string_view line) {
    std::string startupId;
    if (line.starts_with(std::string(kPresentRequest) + " ")) {
      startupId = line.substr(kPresentRequest.size() + 1);
      if (!isStartupId(startupId)) startupId.clear();
    } else if (line != kPresentRequest) {
      return;
    }
    if (!present_(startupId)) return;
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), kPresentedReply.data(),
                              kPresentedReply.size(), nullptr, nullptr, nullptr);
  }

  fs::path socketPath_;
  std::function<bool(const std::string&)> present_;
  ObjectPtr<GSocketService> service_{g_socket_service_new()};
  ObjectPtr<GCancellable> cancellable_{g_cancellable_new()};
};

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
  // GTK takes the launcher's startup id for itself as it starts; a program already running on the
  // same data needs it to come to the front.
  const std::string startupId = g_getenv("DESKTOP_STARTUP_ID") != nullptr ? g_getenv("DESKTOP_STARTUP_ID") : "";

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

  const fs::path database = databasePath(config.identity.packageName);
  // One program per data folder, taken before the database opens: two windows on the same data would
  // each write back their own copy of the working values. Released by the kernel however this ends.
  auto folderLock = holdDataFolder(database.parent_path(), config.identity.packageName, startupId);
  if (!folderLock) return 0;
  // A safety copy cut short by a stop in an earlier run; only the folder's holder may take it away.
  verimora::removeUnfinishedSafetyCopies(*folderLock);

  // Opened only once a window can be shown, so a start without a display leaves no file behind, and
  // beside the building of the window and the start of the page's web process instead of before them.
  auto opening = std::async(std::launch::async, [path = database] { return verimora::Database::open(path); });

  std::unique_ptr<verimora::gtk::MainWindow> window;
  // Listening from now on, so a second start during this one's finds it; answered once the loop runs.
  PresentService presenter(presentSocketPath(database.parent_path(), config.identity.packageName),
                           [&window](const std::string& launcherId) { return window && window->present(launcherId); });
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
  // Records on the shared server the settings chose, connected at the first call: the window opens
  // while the server is out of reach, and says so.
  std::unique_ptr<verimora::SharedServer> shared;
  std::string plant;
  if (auto location = verimora::keptSharedLocation(*opened.database)) {
    location->settings.password = verimora::keptServerPassword(location->settings).value_or("");
    plant = location->plant;
    shared = std::make_unique<verimora::SharedServer>(location->settings,
                                                      verimora::PostgresIdentity{plant, g_get_host_name()},
                                                      opened.database->path().parent_path());
    std::cerr << "verimora-pro: kayıtlar paylaşılan sunucuda: " << location->settings.host << ':'
              << location->settings.port << '/' << location->settings.database << ", tesis " << plant << '\n';
  }
  commands = verimora::makeHostCommands({
      .productPageUrl = config.productPageUrl,
      .onPageReady =
          [&window] {
            if (window) window->markPageReady();
          },
      .database = opened.database.get(),
      .backups = &backups,
      .fileDialogs = true,
      .records = shared ? &shared->records() : nullptr,
      .scenarios = shared ? &shared->storage() : nullptr,
      .sharedChanges = shared ? &shared->watcher() : nullptr,
      .sharedStorage = shared ? &shared->storage() : nullptr,
      .plant = plant,
      .outbox = shared ? &shared->records() : nullptr,
  });
  verimora::gtk::addBackupDialogCommands(commands, backups, background,
                                         [&window] { return window ? window->toplevel() : nullptr; });
  verimora::gtk::addExportDialogCommand(commands, background,
                                        [&window] { return window ? window->toplevel() : nullptr; });
  commands.requireAll(verimora::kDesktopOnlyCommands);

  g_main_loop_run(eventLoop.loop);
  presenter.stop();
  window.reset();
  // Writes the page already sent still finish, and all of them before the database closes.
  background.stop();
  return 0;
}

#pragma once

#include "app/app_config.hpp"
#include "bridge/command_queue.hpp"
#include "bridge/host_commands.hpp"
#include "shell/gtk_object.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace verimora::gtk {

// The one main window with its web view showing the embedded page's start page.
class MainWindow {
 public:
  // `onClosed` runs once the window is gone; `onFatal` when the web view cannot
  // show the start page. Background commands run on `background`, whose tasks
  // may outlive the window; `config` and `commands` must outlive the window
  // and those tasks.
  MainWindow(const AppConfig& config, const HostCommandTable& commands, CommandQueue& background,
             std::function<void()> onClosed, std::function<void(const std::string&)> onFatal);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void show();

  // Closes the window as the user's close button would, after dismissing any
  // dialog (a print dialog runs its own loop) that sits in front of it.
  void requestClose();

  // Brings the window to the front for a later start of the program, handing on the launcher's
  // `startupId` (maybe empty); false when there is no window to show, or it is closing.
  bool present(const std::string& startupId);

  // The toplevel, as the parent of the program's own dialogs.
  GtkWindow* toplevel() const { return GTK_WINDOW(window_); }

  // Marks the toplevel as showing a running page, for tools that watch the window.
  void markPageReady();

 private:
  static gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                gpointer self);
  static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, gpointer self);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);
  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static void onPageFlushed(GObject* webView, GAsyncResult* result, gpointer self);
  static gboolean onPointerEvent(GtkWidget*, GdkEvent* event, gpointer self);

  // A key press no keyboard sends (no key name, no key position); nothing without a keyboard.
  std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> inputMark() const;

  // Sends the input mark to the web view, behind every key it still holds for the page; false
  // without a keyboard to send it from.
  bool sendInputMark();

  // A mark came back: the page has had every key sent before it.
  void onInputMarkBack();

  // The pointer events held behind the keys go on to the page.
  void releaseHeldPointer();

  static gboolean onPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
  static void onPrintNamed(GObject* webView, GAsyncResult* result, gpointer pending);

  // The print dialog for a print the page asked for, its "Print to File" named `name`.
  void runPrintDialog(WebKitPrintOperation* operation, const std::string& name);

  // Has the page keep what it holds once it has handled every key the window took before.
  void askPageToKeep();
  void keepPageNow();

  // Closes for real once the page has kept what it was still holding.
  void finishClose();

  void applyIcon();

  const AppConfig& config_;
  const HostCommandTable& commands_;
  CommandQueue& background_;
  std::function<void()> onClosed_;
  std::function<void(const std::string&)> onFatal_;
  ObjectPtr<WebKitUserContentManager> contentManager_;
  ObjectPtr<WebKitSettings> settings_;
  GtkWidget* window_ = nullptr;       // owned by GTK until destroyed
  WebKitWebView* webView_ = nullptr;  // child of window_
  bool startPageLoaded_ = false;
  int reloadsBeforeLoad_ = 0;  // web processes that ended before the page ever loaded
  bool closeApproved_ = false;
  bool closing_ = false;
  guint closeTimeout_ = 0;
  ObjectPtr<GCancellable> flushCancellable_{g_cancellable_new()};
  // A button press right after typing waits behind the keys (see onPointerEvent).
  bool keysSinceMark_ = false;
  // Marks go and come back in order: what waits for one waits until that many have come back.
  std::uint64_t marksSent_ = 0;
  std::uint64_t marksBack_ = 0;
  std::uint64_t releaseAfterMark_ = 0;  // 0: nothing held
  std::uint64_t keepAfterMark_ = 0;     // 0: no close waiting
  bool replayingPointer_ = false;
  std::vector<std::unique_ptr<GdkEvent, decltype(&gdk_event_free)>> heldPointer_;
  guint holdTimeout_ = 0;
  ObjectPtr<GCancellable> printCancellable_{g_cancellable_new()};
  // What the last print was sent with (printer, paper, folder): the next print starts from it.
  ObjectPtr<GtkPrintSettings> printSettings_;
  ObjectPtr<GtkPageSetup> pageSetup_;
};

}  // namespace verimora::gtk

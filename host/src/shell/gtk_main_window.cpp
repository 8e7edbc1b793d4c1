#include "shell/gtk_main_window.hpp"

#include "bridge/bridge_script.hpp"
#include "shell/gtk_page_scheme.hpp"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace verimora::gtk {

namespace {

std::string lowercaseScheme(const char* uri) {
  const char* scheme = g_uri_peek_scheme(uri);  // already lower case, or null
  return scheme != nullptr ? scheme : "";
}

// Hands an address to the desktop's default handler (browser, mail program).
void openOutside(const char* uri) { g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr); }

bool isZoomKey(guint keyval) {
  static constexpr std::array kZoomKeys{GDK_KEY_plus,   GDK_KEY_equal,       GDK_KEY_minus, GDK_KEY_underscore,
                                        GDK_KEY_KP_Add, GDK_KEY_KP_Subtract, GDK_KEY_0,     GDK_KEY_KP_0};
  return std::find(kZoomKeys.begin(), kZoomKeys.end(), keyval) != kZoomKeys.end();
}

bool isDeveloperToolsKey(const GdkEventKey* event) {
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  const guint key = gdk_keyval_to_lower(event->keyval);
  if (key == GDK_KEY_F12) return true;
  return modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && (key == GDK_KEY_i || key == GDK_KEY_j || key == GDK_KEY_c);
}

// Centres the window on the monitor it opens on. GTK's own centring would pull a
// window larger than the screen back to the top-left corner; we keep it full
// size and centred, overhanging the edges evenly.
void placeCentred(GtkWindow* window, int width, int height) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    return;
  }
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

// Settles the page's promise for one command; only ever on the thread that runs the window.
void returnReply(WebKitScriptMessageReply* reply, JSCContext* context, const CommandReply& outcome) {
  if (outcome.ok()) {
    // The page parses the text itself: one string crosses to the web process far faster than
    // a value built here and copied over piece by piece (a year of shifts: 430 kB).
    JSCValue* value = jsc_value_new_string(context, outcome.resultText().c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(reply, outcome.error().c_str());
  }
}

// A background command's reply on its way back to the window's thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;  // a reference of our own
  JSCContext* context;              // a reference of our own
  CommandReply outcome;

  // Returns the outcome to the page and frees the pending reply.
  static gboolean deliver(gpointer opaque) {
    auto* pending = static_cast<PendingReply*>(opaque);
    returnReply(pending->reply, pending->context, pending->outcome);
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
    delete pending;
    return G_SOURCE_REMOVE;
  }
};

// A print the page asked for, waiting for the page to name it.
struct PendingPrint {
  MainWindow* window;
  WebKitPrintOperation* operation;  // a reference of our own
};

// What the page offers as the printout's file name, fit for one: no folder separators, no
// surrounding space, and something when the page offered nothing.
std::string printBaseName(const char* offered, const std::string& fallback) {
  std::string name = offered != nullptr ? offered : "";
  std::replace(name.begin(), name.end(), '/', ' ');
  const auto first = name.find_first_not_of(" \t\n");
  if (first == std::string::npos) return fallback;
  name = name.substr(first, name.find_last_not_of(" \t\n") - first + 1);
  return name;
}

// The folder "Print to File" writes into, as a path (GTK joins it with the name): the one the
// last print went to, else the documents folder; empty leaves it to GTK.
std::string printFolder(GtkPrintSettings* last) {
  const char* lastUri = last != nullptr ? gtk_print_settings_get(last, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
  if (lastUri != nullptr) {
    GFile* file = g_file_new_for_uri(lastUri);
    GFile* folder = g_file_get_parent(file);
    g_object_unref(file);
    gchar* path = folder != nullptr ? g_file_get_path(folder) : nullptr;
    if (folder != nullptr) g_object_unref(folder);
    if (path != nullptr) {
      std::string result(path);
      g_free(path);
      return result;
    }
  }
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  const std::string documents =
      special != nullptr ? special : (std::string(g_get_home_dir()) + G_DIR_SEPARATOR_S + "Documents");
  return g_file_test(documents.c_str(), G_FILE_TEST_IS_DIR) ? documents : std::string();
}

}  // namespace

MainWindow::MainWindow(const AppConfig& config, const HostCommandTable& commands, CommandQueue& background,
                       std::function<void()> onClosed, std::function<void(const std::string&)> onFatal)
    : config_(config),
      commands_(commands),
      background_(background),
      onClosed_(std::move(onClosed)),
      onFatal_(std::move(onFatal)),
      contentManager_(webkit_user_content_manager_new()),
      settings_(webkit_settings_new()) {
  WebKitWebContext* context = webkit_web_context_get_default();
  registerPageScheme(context, config_.pages);
  const std::string language(config_.window.pageLanguage);
  const std::string baseLanguage = language.substr(0, language.find('-'));
  const char* languages[] = {language.c_str(), baseLanguage.c_str(), nullptr};
  webkit_web_context_set_preferred_languages(context, languages);

  const std::string bridge = bridgeScript(BridgeTransport::WebKitMessageHandler);
  WebKitUserScript* script = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(contentManager_.get(), script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(contentManager_.get(), kBridgeHandlerName,
                                                                         nullptr);
  g_signal_connect(contentManager_.get(), "script-message-with-reply-received::verimora", G_CALLBACK(onScriptMessage),
                   this);

  webkit_settings_set_enable_developer_extras(settings_.get(), FALSE);
  webkit_settings_set_enable_javascript(settings_.get(), TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings_.get(), FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings_.get(), FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings_.get(), FALSE);
  // One page of forms and tables that never navigates: composited layers cost a GL context and
  // its buffers (under Mesa's software renderer on machines without a GPU, well over 100 MiB) and
  // buy nothing here; the back/forward cache and a browser's memory cache keep what never returns.
  webkit_settings_set_hardware_acceleration_policy(settings_.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_page_cache(settings_.get(), FALSE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const auto& settings = config_.window;
  const std::string title(settings.title);
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), settings.width, settings.height);
  GdkGeometry hints{};
  hints.min_width = settings.minWidth;
  hints.min_height = settings.minHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  placeCentred(GTK_WINDOW(window_), settings.width, settings.height);
  gtk_window_set_resizable(GTK_WINDOW(window_), settings.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window_), settings.decorations);
  applyIcon();

  webView_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                          contentManager_.get(), "settings", settings_.get(), nullptr));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(webView_));
  // Until the page paints its splash, show the splash's own dark ground instead of a light flash.
  const GdkRGBA splashGround{0x11 / 255.0, 0x1e / 255.0, 0x28 / 255.0, 1.0};
  webkit_web_view_set_background_color(webView_, &splashGround);
  GtkCssProvider* ground = gtk_css_provider_new();
  gtk_css_provider_load_from_data(ground, "window { background-color: #111e28; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(ground),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(ground);

  g_signal_connect(webView_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(webView_, "context-menu", G_CALLBACK(onContextMenu), this);
  g_signal_connect(webView_, "scroll-event", G_CALLBACK(onScroll), this);
  g_signal_connect(webView_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(webView_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(webView_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
  g_signal_connect(webView_, "print", G_CALLBACK(onPrint), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(onKeyPress), this);
  for (const char* pointerSignal : {"button-press-event", "button-release-event", "motion-notify-event"}) {
    g_signal_connect(webView_, pointerSignal, G_CALLBACK(onPointerEvent), this);
  }
  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);

  // A program started again after losing its web process says so on the page.
  webkit_web_view_load_uri(webView_,
                           g_getenv("VERIMORA_WEB_PROCESS_RESTARTS") != nullptr ? kReloadedPageUri : kStartPageUri);
}

MainWindow::~MainWindow() {
  if (closeTimeout_ != 0) g_source_remove(closeTimeout_);
  if (holdTimeout_ != 0) g_source_remove(holdTimeout_);
  g_cancellable_cancel(flushCancellable_.get());
  g_cancellable_cancel(printCancellable_.get());
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
  g_signal_handlers_disconnect_by_data(contentManager_.get(), this);
}

void MainWindow::show() {
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(webView_));
}

void MainWindow::applyIcon() {
  gint systemWidth = 0;
  gint systemHeight = 0;
  if (!gtk_icon_size_lookup(GTK_ICON_SIZE_DND, &systemWidth, &systemHeight)) systemWidth = 0;
  const int size = windowIconSize(systemWidth);
  const RgbaImage& image = config_.icon.imageForSize(size);

  GBytes* pixels = g_bytes_new(image.pixels.data(), image.pixels.size());
  ObjectPtr<GdkPixbuf> pixbuf(
      gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4));
  g_bytes_unref(pixels);
  if (image.width != size) {
    pixbuf = ObjectPtr<GdkPixbuf>(gdk_pixbuf_scale_simple(pixbuf.get(), size, size, GDK_INTERP_HYPER));
  }
  gtk_window_set_icon(GTK_WINDOW(window_), pixbuf.get());
}

void MainWindow::requestClose() {
  if (window_ == nullptr) return;
  // Held while answering: a dialog answered here may be destroyed by its owner at once.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) g_object_ref(item->data);
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    auto* widget = GTK_WIDGET(item->data);
    if (widget != window_ && GTK_IS_DIALOG(widget) && gtk_widget_get_visible(widget)) {
      gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
    }
  }
  g_list_free_full(toplevels, g_object_unref);
  // Close from an idle callback so a dialog's own loop has unwound first.
  g_idle_add(
      [](gpointer window) -> gboolean {
        gtk_window_close(GTK_WINDOW(window));
        g_object_unref(window);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(window_));
}

bool MainWindow::present(const std::string& startupId) {
  if (window_ == nullptr || closing_) return false;
  guint32 shownAt = GDK_CURRENT_TIME;
  if (!startupId.empty()) {
    // Ends the launcher's startup notice and lends the window the time of the user's click, which
    // window managers ask of a window that comes to the front on its own.
    gtk_window_set_startup_id(GTK_WINDOW(window_), startupId.c_str());
    if (const auto at = startupId.rfind("_TIME"); at != std::string::npos) {
      shownAt = static_cast<guint32>(std::strtoul(startupId.c_str() + at + 5, nullptr, 10));
    }
  }
  gtk_window_present_with_time(GTK_WINDOW(window_), shownAt);
  return true;
}

void MainWindow::markPageReady() {
  if (window_ == nullptr) return;
  GdkWindow* surface = gtk_widget_get_window(window_);
  if (surface == nullptr) return;
  const gulong ready = 1;
  gdk_property_change(surface, gdk_atom_intern_static_string("_VERIMORA_PAGE_READY"),
                      gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(&ready), 1);
}

gboolean MainWindow::onScriptMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                     gpointer opaque) {
  auto* self = static_cast<MainWindow*>(opaque);
  JSCContext* context = jsc_value_get_context(message);
  // Only our own page may command the host, whatever else the view might show.
  const char* shownUri = self->webView_ != nullptr ? webkit_web_view_get_uri(self->webView_) : nullptr;
  if (shownUri == nullptr || !std::string_view(shownUri).starts_with(kPageOrigin)) {
    returnReply(reply, context, CommandReply::reject("Bu sayfadan komut kabul edilmez"));
    return TRUE;
  }
  if (!jsc_value_is_string(message)) {
    returnReply(reply, context, CommandReply::reject("Komut iletisi metin olmalı"));
    return TRUE;
  }
  BridgeMessage command;
  try {
    // Read with its length, so the checks see every byte the page sent, NULs included;
    // a string the engine cannot write out as UTF-8 comes back as nothing.
    GBytes* bytes = jsc_value_to_string_as_bytes(message);
    if (bytes == nullptr) {
      returnReply(reply, context, CommandReply::reject(kBridgeMessageNotUtf8));
      return TRUE;
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    const std::string messageText(data != nullptr ? data : "", size);
    g_bytes_unref(bytes);
    command = readBridgeMessage(messageText);
  } catch (const std::exception& e) {
    returnReply(reply, context, CommandReply::reject(e.what()));
    return TRUE;
  }
  if (self->commands_.isDeferred(command.name)) {
    // Settled when the user has answered; the refs keep the reply alive until then.
    auto* pending = new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context)),
                                     CommandReply::resolve()};
    self->commands_.dispatchDeferred(command.name, command.args, [pending](CommandReply outcome) {
      pending->outcome = std::move(outcome);
      g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, PendingReply::deliver, pending, nullptr);
    });
    return TRUE;
  }
  if (!self->commands_.runsInBackground(command.name)) {
    returnReply(reply, context, self->commands_.dispatch(command.name, command.args));
    return TRUE;
  }

  // Answered later on this thread; the refs keep the reply and its context alive
  // however long the work takes, even past the window.
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context)),
                                   CommandReply::resolve()};
  const HostCommandTable& commands = self->commands_;
  const bool queued = self->background_.post([&commands, pending, command = std::move(command)] {
    pending->outcome = commands.dispatch(command.name, command.args);
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, PendingReply::deliver, pending, nullptr);
  });
  if (!queued) {
    pending->outcome = CommandReply::reject("Program kapanıyor; komut çalıştırılmadı");
    PendingReply::deliver(pending);
  }
  return TRUE;
}

gboolean MainWindow::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string scheme = lowercaseScheme(uri);

  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (scheme == kPageScheme || scheme == "about")) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // The window only ever shows our own page: mail links go to the mail
  // program, web addresses to the default browser, everything else nowhere.
  if (scheme == "mailto" || scheme == "http" || scheme == "https") openOutside(uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean MainWindow::onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // Keep editing and copying; drop anything that inspects, reloads or navigates.
  static constexpr std::array kKept{
      WEBKIT_CONTEXT_MENU_ACTION_COPY,
      WEBKIT_CONTEXT_MENU_ACTION_CUT,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE,
      WEBKIT_CONTEXT_MENU_ACTION_DELETE,
      WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
      WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
      WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
  };
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* item = items; item != nullptr; item = item->next) {
    auto* menuItem = static_cast<WebKitContextMenuItem*>(item->data);
    const auto action = webkit_context_menu_item_get_stock_action(menuItem);
    if (std::find(kKept.begin(), kKept.end(), action) == kKept.end()) {
      webkit_context_menu_remove(menu, menuItem);
    }
  }
  g_list_free(items);
  // Leading or trailing separators may remain; an otherwise empty menu is not shown.
  bool anyAction = false;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    anyAction = anyAction || !webkit_context_menu_item_is_separator(static_cast<WebKitContextMenuItem*>(item->data));
  }
  return anyAction ? FALSE : TRUE;
}

gboolean MainWindow::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer opaque) {
  auto* self = static_cast<MainWindow*>(opaque);
  // A key the page leaves unhandled comes back to the window once the page has had it; the mark
  // does, and so every key sent before it has reached the page.
  if (event->keyval == GDK_KEY_VoidSymbol && event->send_event) {
    self->onInputMarkBack();
    // On to the web view, which expects a key it gave back to pass it once more: stopped here, it
    // would give back the next key too, unseen by the page (a Tab that should have reached it).
    return FALSE;
  }
  const bool control = (event->state & GDK_CONTROL_MASK) != 0;
  if (control && isZoomKey(event->keyval)) return TRUE;
  if (isDeveloperToolsKey(event)) return TRUE;
  self->keysSinceMark_ = true;
  return FALSE;
}

// WebKit hands the page one key at a time and holds the rest back meanwhile, but passes a button
// press on at once: a click on "Kaydet" right after typing took the focus from the field while its
// last keys were still held, and they went to the button. So a press that follows keys waits, with
// what the pointer does after it, until the mark sent behind those keys comes back.
gboolean MainWindow::onPointerEvent(GtkWidget*, GdkEvent* event, gpointer opaque) {
  auto* self = static_cast<MainWindow*>(opaque);
  if (self->replayingPointer_) return FALSE;
  const bool holding = !self->heldPointer_.empty();
  const bool press =
      event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS;
  if (!holding && !(press && self->keysSinceMark_)) return FALSE;
  self->heldPointer_.emplace_back(gdk_event_copy(event), gdk_event_free);
  if (!holding) {
    if (!self->sendInputMark()) {
      self->releaseHeldPointer();
      return TRUE;
    }
    self->releaseAfterMark_ = self->marksSent_;
    // A page too busy to answer still gets the click, late rather than never.
    self->holdTimeout_ = g_timeout_add(
        1000,
        [](gpointer window) -> gboolean {
          auto* owner = static_cast<MainWindow*>(window);
          owner->holdTimeout_ = 0;
          owner->releaseHeldPointer();
          return G_SOURCE_REMOVE;
        },
        self);
  }
  return TRUE;
}

void MainWindow::onInputMarkBack() {
  ++marksBack_;
  if (releaseAfterMark_ != 0 && marksBack_ >= releaseAfterMark_) releaseHeldPointer();
  if (keepAfterMark_ != 0 && marksBack_ >= keepAfterMark_) {
    keepAfterMark_ = 0;
    keepPageNow();
  }
}

void MainWindow::releaseHeldPointer() {
  releaseAfterMark_ = 0;
  if (holdTimeout_ != 0) {
    g_source_remove(holdTimeout_);
    holdTimeout_ = 0;
  }
  auto held = std::move(heldPointer_);
  heldPointer_.clear();
  if (webView_ == nullptr) return;
  replayingPointer_ = true;
  for (const auto& event : held) gtk_widget_event(GTK_WIDGET(webView_), event.get());
  replayingPointer_ = false;
}

gboolean MainWindow::onScroll(GtkWidget*, GdkEventScroll* event, gpointer) {
  return (event->state & GDK_CONTROL_MASK) != 0 ? TRUE : FALSE;
}

void MainWindow::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer opaque) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<MainWindow*>(opaque)->startPageLoaded_ = true;
}

gboolean MainWindow::onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, gpointer opaque) {
  auto* self = static_cast<MainWindow*>(opaque);
  if (!self->startPageLoaded_ && std::string_view(uri) == kStartPageUri &&
      !g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    self->onFatal_(std::string("başlangıç sayfası açılamadı: ") + error->message);
  }
  return FALSE;
}

void MainWindow::onWebProcessTerminated(WebKitWebView* webView, WebKitWebProcessTerminationReason reason,
                                        gpointer opaque) {
  auto* self = static_cast<MainWindow*>(opaque);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // A web process that cannot even show the page once will not do better on a third try.
  constexpr int kMaxReloadsBeforeLoad = 2;
  if (!self->startPageLoaded_ && ++self->reloadsBeforeLoad_ > kMaxReloadsBeforeLoad) {
    self->onFatal_("web görünümü süreci başlatılamadı");
    return;
  }
  std::fprintf(stderr,
               "Verimora PRO Demo: sayfanın süreci beklenmedik şekilde kapandı (%s); sayfa yeniden yükleniyor\n",
               reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "bellek sınırı aşıldı" : "çöktü");
  // The page keeps what must survive in the host's database; showing it again, and saying why, is
  // better than leaving a blank window.
  webkit_web_view_load_uri(webView, kReloadedPageUri);
}

// The page's last keystrokes may still be on their way to the database; a close
// must not cut that short. The page gets a chance to write what it holds, then the
// window closes, or after a few seconds at the latest.
gboolean MainWindow::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer opaque) {
  auto* self = static_cast<MainWindow*>(opaque);
  if (self->closeApproved_ || !self->startPageLoaded_) return FALSE;
  if (self->closing_) return TRUE;
  self->closing_ = true;
  self->askPageToKeep();
  self->closeTimeout_ = g_timeout_add_seconds(
      3,
      [](gpointer window) -> gboolean {
        auto* owner = static_cast<MainWindow*>(window);
        owner->closeTimeout_ = 0;
        owner->finishClose();
        return G_SOURCE_REMOVE;
      },
      self);
  return TRUE;
}

// WebKit hands the page one key at a time, the next only once the page has handled the one before,
// and holds the rest back meanwhile; a call to the page overtakes them. Keys the window took just
// before the close would then reach the page after it kept what it held, and be lost with the
// window. So a mark follows them down the same path, and the page is asked to keep what it holds
// once the mark has come back.
void MainWindow::askPageToKeep() {
  if (sendInputMark()) {
    keepAfterMark_ = marksSent_;
  } else {
    keepPageNow();
  }
}

void MainWindow::keepPageNow() {
  static constexpr char kKeep[] =
      "if (typeof window.verimoraBeforeClose === 'function') { await window.verimoraBeforeClose(); } "
      "return true;";
  webkit_web_view_call_async_javascript_function(webView_, kKeep, -1, nullptr, nullptr, nullptr,
                                                 flushCancellable_.get(), onPageFlushed, this);
}

std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> MainWindow::inputMark() const {
  std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> mark(nullptr, gdk_event_free);
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(webView_));
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(webView_)));
  GdkDevice* keyboard = seat != nullptr ? gdk_seat_get_keyboard(seat) : nullptr;
  if (surface != nullptr && keyboard != nullptr) {
    mark.reset(gdk_event_new(GDK_KEY_PRESS));
    mark->key.window = GDK_WINDOW(g_object_ref(surface));
    mark->key.send_event = TRUE;
    mark->key.time = GDK_CURRENT_TIME;
    mark->key.keyval = GDK_KEY_VoidSymbol;
    mark->key.string = g_strdup("");
    gdk_event_set_device(mark.get(), keyboard);
  }
  return mark;
}

bool MainWindow::sendInputMark() {
  keysSinceMark_ = false;
  auto mark = inputMark();
  if (!mark) return false;
  ++marksSent_;
  // Straight to the web view, behind the keys it holds; the window's own key handling is not for it.
  gtk_widget_event(GTK_WIDGET(webView_), mark.get());
  return true;
}

void MainWindow::onPageFlushed(GObject* webView, GAsyncResult* result, gpointer opaque) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(webView), result, &error);
  if (value != nullptr) g_object_unref(value);
  // Cancelled means the window is already gone, and with it `opaque`.
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error != nullptr) g_error_free(error);
  if (!cancelled) static_cast<MainWindow*>(opaque)->finishClose();
}

// The page's print: GTK's dialog, its "Print to File" named after what the page prints ("Aylık
// Rapor Kasım 2026") in the documents folder. The page names it through a call, not its title:
// WebKit hands a new title over only some time after the page set it, often after this signal.
// The page answers once this handler has returned, so the dialog opens from the answer.
gboolean MainWindow::onPrint(WebKitWebView* webView, WebKitPrintOperation* operation, gpointer opaque) {
  auto* self = static_cast<MainWindow*>(opaque);
  static constexpr char kPrintName[] =
      "return typeof window.verimoraPrintName === 'function' ? window.verimoraPrintName() : document.title;";
  auto* pending = new PendingPrint{self, WEBKIT_PRINT_OPERATION(g_object_ref(operation))};
  webkit_web_view_call_async_javascript_function(webView, kPrintName, -1, nullptr, nullptr, nullptr,
                                                 self->printCancellable_.get(), onPrintNamed, pending);
  return TRUE;
}

void MainWindow::onPrintNamed(GObject* webView, GAsyncResult* result, gpointer opaque) {
  std::unique_ptr<PendingPrint> pending(static_cast<PendingPrint*>(opaque));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(webView), result, &error);
  // Cancelled means the window is already gone, and with it `pending->window`.
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error != nullptr) g_error_free(error);
  gchar* name = value != nullptr && jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  if (value != nullptr) g_object_unref(value);
  if (!cancelled)
    pending->window->runPrintDialog(pending->operation,
                                    printBaseName(name, std::string(pending->window->config_.window.title)));
  g_free(name);
  g_object_unref(pending->operation);
}

void MainWindow::runPrintDialog(WebKitPrintOperation* operation, const std::string& name) {
  if (window_ == nullptr || closing_) return;
  GtkPrintSettings* settings =
      printSettings_ ? gtk_print_settings_copy(printSettings_.get()) : gtk_print_settings_new();
  // A chosen file would win over the name: the folder and the name are given apart instead.
  gtk_print_settings_unset(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name.c_str());
  if (const auto folder = printFolder(printSettings_.get()); !folder.empty()) {
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR, folder.c_str());
  }
  if (gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT) == nullptr) {
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  }
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  if (pageSetup_) webkit_print_operation_set_page_setup(operation, pageSetup_.get());
  // WebKit keeps the operation alive until the print is done.
  if (webkit_print_operation_run_dialog(operation, GTK_WINDOW(window_)) != WEBKIT_PRINT_OPERATION_RESPONSE_PRINT)
    return;
  printSettings_ =
      ObjectPtr<GtkPrintSettings>(gtk_print_settings_copy(webkit_print_operation_get_print_settings(operation)));
  if (GtkPageSetup* setup = webkit_print_operation_get_page_setup(operation)) {
    pageSetup_ = ObjectPtr<GtkPageSetup>(gtk_page_setup_copy(setup));
  }
}

void MainWindow::finishClose() {
  g_cancellable_cancel(flushCancellable_.get());
  if (closeTimeout_ != 0) {
    g_source_remove(closeTimeout_);
    closeTimeout_ = 0;
  }
  if (window_ == nullptr || closeApproved_) return;
  closeApproved_ = true;
  gtk_window_close(GTK_WINDOW(window_));
}

void MainWindow::onDestroy(GtkWidget*, gpointer opaque) {
  auto* self = static_cast<MainWindow*>(opaque);
  self->window_ = nullptr;
  self->webView_ = nullptr;
  if (self->onClosed_) self->onClosed_();
}

}  // namespace verimora::gtk

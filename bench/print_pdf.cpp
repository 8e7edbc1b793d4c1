// print_pdf URL VIEW OUT.pdf
//
// The desktop program's engine printing to a file: WebKitGTK opens the page at URL (a running
// verimora-serve), shows VIEW and presses that page's own "Yazdır / PDF" button. The print the
// page asks for goes through GTK's "Print to File" straight into OUT.pdf, without the dialog the
// program would show. VIEW is month:yyyy-mm, year:yyyy or record:yyyy-mm-dd. Prints the file's
// size.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Loads a page in a WebKitGTK window, runs a script in it that opens the wanted view and clicks
// its print button, and sends the resulting print request to a PDF file. One Run lives on main's
// stack and is handed to the callbacks as their opaque pointer, which works because they run
// inside main's loop. Control passes from the load finishing, to the script, to the print signal,
// to the print operation's own signals. The status starts at 1, so a script error or a print that
// never comes ends the program as a failure without setting it.
struct Run {
  WebKitWebView* view = nullptr;
  GMainLoop* loop = nullptr;
  std::string view_script;
  std::string out;
  bool printed = false;
  int status = 1;
};

// Waits for the page's start-up, shows the view, waits until it is drawn, presses print.
std::string pageScript(const std::string& view) {
  // "month:2025-03" splits into kind "month" and value "2025-03". Without a colon the whole text
  // is the kind and the value is empty.
  const auto colon = view.find(':');
  const std::string kind = view.substr(0, colon);
  const std::string value = colon == std::string::npos ? "" : view.substr(colon + 1);
  std::string show;
  if (kind == "month") {
    // Setting a field's value from script fires no event, so the change event is sent by hand to
    // make the page react. The click on print waits for table rows, or an empty report could be
    // printed.
    show =
        "document.getElementById('trackingMonthlyTab').click();"
        "document.getElementById('monthlyReportTab').click();"
        "const field = document.getElementById('monthlyResultMonth');"
        "field.value = '" +
        value +
        "'; field.dispatchEvent(new Event('change'));"
        "await until(() => document.querySelectorAll('#monthlyResultsBody tr').length > 0 &&"
        " document.getElementById('monthlyResultMonth').value === '" +
        value +
        "');"
        "document.getElementById('monthlyResultPrintBtn').click();";
  } else if (kind == "year") {
    // The field takes the year at once, so the wait looks at the title, which must contain the
    // year, as well as at the rows. The print button is the same element as in the month branch.
    show =
        "document.getElementById('trackingMonthlyTab').click();"
        "document.getElementById('yearlyReportTab').click();"
        "const field = document.getElementById('yearlyResultYear');"
        "field.value = '" +
        value +
        "'; field.dispatchEvent(new Event('change'));"
        "await until(() => document.getElementById('yearlyResultTitle').textContent.includes('" +
        value +
        "') && document.querySelectorAll('#yearlyResultsBody tr').length > 0);"
        "document.getElementById('monthlyResultPrintBtn').click();";
  } else {
    // Any kind other than month or year lands here. For 2025-03-07 the field gets "07.03.2025",
    // and the heading must start with "7 " and end with " 2025": Number drops the leading zero,
    // and the space after it keeps day 1 from matching a heading for the 17th.
    show =
        "document.getElementById('trackingResultsTab').click();"
        "const typed = document.getElementById('recordDateTyped');"
        "const [y, m, d] = '" +
        value +
        "'.split('-');"
        "typed.value = `${d}.${m}.${y}`; typed.dispatchEvent(new Event('change'));"
        // The heading is drawn with the shift; the date field is set before the day has loaded.
        "const heading = () => document.getElementById('dailyResultHeading').textContent;"
        "await until(() => !document.getElementById('dailyResultReport').hidden &&"
        " heading().startsWith(`${Number(d)} `) && heading().endsWith(` ${y}`));"
        "document.getElementById('dailyResultPrintBtn').click();";
  }
  // Checks the condition up to 600 times, one animation frame plus one task apart, roughly ten
  // seconds at 60 frames a second. The throw rejects the script's promise, which reaches
  // onScriptDone as an error.
  const std::string wait =
      "const until = async (holds) => {"
      "  for (let i = 0; i < 600; i++) {"
      "    if (holds()) return;"
      "    await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));"
      "  }"
      "  throw new Error('the page never showed the view');"
      "};"
      "await until(() => document.documentElement.dataset.startupDone === 'true');";
  // The wait comes first because the view's part calls the until it defines. WebKit runs the text
  // as the body of an async function, which is what permits await and return at its top level.
  return wait + show + "return document.title;";
}

void onFinished(WebKitPrintOperation*, gpointer opaque) {
  auto* run = static_cast<Run*>(opaque);
  run->status = 0;
  g_main_loop_quit(run->loop);
}

void onFailed(WebKitPrintOperation*, GError* error, gpointer opaque) {
  auto* run = static_cast<Run*>(opaque);
  std::fprintf(stderr, "print_pdf: printing failed: %s\n", error->message);
  run->status = 1;
}

gboolean onPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer opaque) {
  auto* run = static_cast<Run*>(opaque);
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  // Needs an absolute path, which main has already made of OUT.pdf; a relative one gives no URI.
  gchar* uri = g_filename_to_uri(run->out.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(operation, settings);
  // The operation keeps its own reference to the settings, so this one is dropped here, as is the
  // page setup's below.
  g_object_unref(settings);
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
  gtk_paper_size_free(a4);
  webkit_print_operation_set_page_setup(operation, setup);
  g_object_unref(setup);
  // Both handlers are connected before printing starts, so neither signal can be missed.
  g_signal_connect(operation, "finished", G_CALLBACK(onFinished), run);
  g_signal_connect(operation, "failed", G_CALLBACK(onFailed), run);
  // Tells the timeout set in onScriptDone that the request came, so it leaves the loop to the
  // print operation.
  run->printed = true;
  webkit_print_operation_print(operation);
  // TRUE marks the request as handled and keeps WebKit from opening its own print dialog.
  return TRUE;
}

void onScriptDone(GObject* view, GAsyncResult* result, gpointer opaque) {
  auto* run = static_cast<Run*>(opaque);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // No value means that the script threw or could not run, for example when until gave up. No
  // print will follow, so the loop is ended here.
  if (value == nullptr) {
    std::fprintf(stderr, "print_pdf: %s\n", error->message);
    g_error_free(error);
    g_main_loop_quit(run->loop);
    return;
  }
  g_object_unref(value);
  // WebKit may hand the page's print request over after the script has returned.
  g_timeout_add_seconds(
      30,
      [](gpointer waiting) -> gboolean {
        // Looks once, 30 seconds after the script returned. If a print has begun it does nothing,
        // however long that print takes.
        auto* printing = static_cast<Run*>(waiting);
        if (!printing->printed) {
          std::fprintf(stderr, "print_pdf: the page's print button asked for no print\n");
          g_main_loop_quit(printing->loop);
        }
        return G_SOURCE_REMOVE;
      },
      run);
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer opaque) {
  // The signal also comes for earlier stages of the load, when the page's elements may not exist
  // yet.
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* run = static_cast<Run*>(opaque);
  webkit_web_view_call_async_javascript_function(view, run->view_script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 onScriptDone, run);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: print_pdf URL month:yyyy-mm|year:yyyy|record:yyyy-mm-dd OUT.pdf\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  Run run;
  run.view_script = pageScript(argv[2]);
  run.out = std::filesystem::absolute(argv[3]).string();
  // An older file of the same name must go first, or its size could be taken for this run's.
  std::filesystem::remove(run.out);
  run.loop = g_main_loop_new(nullptr, FALSE);

  // The program's own window size and engine settings, so the page lays out as it does there.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  run.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings));
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(run.view));
  // Connected before the load starts, so neither the load's end nor the print request can pass
  // unheard.
  g_signal_connect(run.view, "print", G_CALLBACK(onPrint), &run);
  g_signal_connect(run.view, "load-changed", G_CALLBACK(onLoadChanged), &run);
  // The view has to be on screen, since the script's waiting rests on animation frames.
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(run.view, argv[1]);
  g_main_loop_run(run.loop);

  if (run.status == 0) {
    std::printf("size: %ju bytes\n", static_cast<std::uintmax_t>(std::filesystem::file_size(run.out)));
  }
  gtk_widget_destroy(window);
  g_main_loop_unref(run.loop);
  return run.status;
}

/*
 * Puts the backup and table-export commands behind modal GTK file choosers. Each command builds
 * its dialog, shows it and returns at once, leaving a heap-allocated request with the dialog's
 * "response" signal. The response handler takes that request back, reads the chosen path, releases
 * the dialog and posts the disk work to the background queue. The command's settle callback
 * travels the same way and ends with a result, a cancelled marker or an error text. Desk and queue
 * are held by bare pointer, so both must outlive open dialogs and queued jobs.
 */
#include "shell/gtk_backup_dialogs.hpp"

#include <glib/gstdio.h>

#include <ctime>
#include <memory>
#include <string>
#include <utility>

namespace verimora::gtk {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What a dialog's answer needs once the dialog is gone.
struct DialogRequest {
  BackupDesk* desk;
  CommandQueue* background;
  CommandSettle settle;
  // Only onExportResponse reads this.
  BackupScope scope = BackupScope::ThisPlant;  // of a backup written
};

// Answers through `settle` from inside the job, turning an exception into a rejection so that the
// page's call does not stay open. `settle` is copied into the job, not moved, because a refused
// post still has to answer through the request.
void runInBackground(DialogRequest& request, std::function<CommandReply()> work) {
  const bool queued = request.background->post([settle = request.settle, work = std::move(work)] {
    try {
      settle(work());
    } catch (const std::exception& e) {
      settle(CommandReply::reject(e.what()));
    }
  });
  if (!queued) request.settle(CommandReply::reject("Program kapanıyor; işlem yapılmadı"));
}

// The chosen file, or nothing when the user cancelled.
std::optional<fs::path> chosenPath(GtkNativeDialog* dialog, gint response) {
  if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
  gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
  // GTK gives null when the choice has no local file name; that counts as a cancel.
  if (name == nullptr) return std::nullopt;
  fs::path path(name);
  // GTK hands over the string; `path` already has its own copy.
  g_free(name);
  return path;
}

// Looks at the last extension only, ignoring ASCII case whatever the locale: "a.JSON" passes,
// "a.json.bak" does not.
bool endsWithJson(const fs::path& path) {
  std::string extension = path.extension().string();
  for (auto& c : extension) c = static_cast<char>(g_ascii_tolower(c));
  return extension == ".json";
}

// Owns the request from its first line, so each return frees it. "yedek" is written as
// "yedek.json", but stays "yedek" when "yedek.json" already exists, because the dialog only asked
// about the name as typed.
void onExportResponse(GtkNativeDialog* dialog, gint response, gpointer opaque) {
  std::unique_ptr<DialogRequest> request(static_cast<DialogRequest*>(opaque));
  auto path = chosenPath(dialog, response);
  // Only after the path has been read: this drops the reference newChooser returned.
  g_object_unref(dialog);
  if (!path) {
    request->settle(CommandReply::resolve({{"cancelled", true}}));
    return;
  }
  // A name typed without the extension still opens as a backup later; never over a file the
  // user was not asked about.
  if (!endsWithJson(*path) && !fs::exists(fs::path(path->string() + ".json"))) *path += ".json";
  // Captures copies, since the request is freed when this handler returns, possibly before the job
  // runs. The timestamp is taken when the job runs, not when the dialog closes.
  runInBackground(*request, [desk = request->desk, path = *path, scope = request->scope] {
    return CommandReply::resolve(desk->exportTo(path, utcTimestampNow(), scope));
  });
}

// Only inspects the chosen file; nothing is restored from here.
void onChooseResponse(GtkNativeDialog* dialog, gint response, gpointer opaque) {
  std::unique_ptr<DialogRequest> request(static_cast<DialogRequest*>(opaque));
  const auto path = chosenPath(dialog, response);
  g_object_unref(dialog);
  if (!path) {
    request->settle(CommandReply::resolve({{"cancelled", true}}));
    return;
  }
  runInBackground(*request,
                  [desk = request->desk, path = *path] { return CommandReply::resolve(desk->inspectFile(path)); });
}

// An exported table on its way from the dialog to the disk.
struct ExportDialogRequest {
  CommandQueue* background;
  CommandSettle settle;
  ExportRequest request;
};

void onExportTableResponse(GtkNativeDialog* dialog, gint response, gpointer opaque) {
  std::unique_ptr<ExportDialogRequest> pending(static_cast<ExportDialogRequest*>(opaque));
  auto path = chosenPath(dialog, response);
  g_object_unref(dialog);
  if (!path) {
    pending->settle(CommandReply::resolve({{"cancelled", true}}));
    return;
  }
  // The requested format decides, not the typed name: "rapor.csv" for a workbook becomes
  // "rapor.csv.xlsx", unless that file exists.
  const std::string extension = pending->request.xlsx ? ".xlsx" : ".csv";
  std::string typed = path->extension().string();
  for (auto& c : typed) c = static_cast<char>(g_ascii_tolower(c));
  // A name typed without the extension gets it, but never over a file the user was not asked about.
  if (typed != extension && !fs::exists(fs::path(path->string() + extension))) *path += extension;
  // The table moves into the job, so `pending->request` must not be used after this; `settle` is
  // copied for the refusal below.
  const bool queued =
      pending->background->post([settle = pending->settle, request = std::move(pending->request), path = *path] {
        try {
          writeExport(request, path);
          settle(CommandReply::resolve({{"path", path.string()}}));
        } catch (const std::exception& e) {
          settle(CommandReply::reject(e.what()));
        }
      });
  if (!queued) pending->settle(CommandReply::reject("Program kapanıyor; dosya yazılmadı"));
}

// The chooser takes over the new filters' floating references, so they are not released here.
void addFilters(GtkFileChooser* chooser) {
  GtkFileFilter* backups = gtk_file_filter_new();
  gtk_file_filter_set_name(backups, "Verimora PRO yedeği (*.json)");
  gtk_file_filter_add_pattern(backups, "*.json");
  // Patterns are case-sensitive; a mixed form such as "a.Json" shows only under the all-files
  // filter.
  gtk_file_filter_add_pattern(backups, "*.JSON");
  gtk_file_chooser_add_filter(chooser, backups);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "Tüm dosyalar");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
}

// The caller owns the returned dialog and releases it in its response handler.
GtkFileChooserNative* newChooser(const char* title, GtkWindow* parent, GtkFileChooserAction action,
                                 const char* acceptLabel) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title, parent, action, acceptLabel, "Vazgeç");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  addFilters(GTK_FILE_CHOOSER(chooser));
  const auto folder = backupFolder();
  // Skipped when the folder could not be created.
  if (fs::is_directory(folder)) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
  return chooser;
}

}  // namespace

fs::path backupFolder() {
  // Null when the desktop has no documents folder configured; the string belongs to GLib and is
  // not freed.
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  const fs::path base = documents != nullptr ? fs::path(documents) : fs::path(g_get_home_dir()) / "Documents";
  const fs::path folder = base / "Verimora PRO Yedekleri";
  // Readable by this user only when newly created; an existing folder keeps its mode.
  g_mkdir_with_parents(folder.c_str(), 0700);
  return folder;
}

void addExportDialogCommand(HostCommandTable& table, CommandQueue& background, std::function<GtkWindow*()> parent) {
  table.addDeferred("export_save", [&background, parent](const json& args, CommandSettle settle) {
    // An unreadable table is refused before any dialog opens.
    auto request = exportRequestFromJson(args);
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(request.xlsx ? "Excel Dosyası Olarak Kaydet" : "CSV Dosyası Olarak Kaydet",
                                    parent(), GTK_FILE_CHOOSER_ACTION_SAVE, "Kaydet", "Vazgeç");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    GtkFileFilter* type = gtk_file_filter_new();
    gtk_file_filter_set_name(type, request.xlsx ? "Excel çalışma kitabı (*.xlsx)" : "CSV dosyası (*.csv)");
    gtk_file_filter_add_pattern(type, request.xlsx ? "*.xlsx" : "*.csv");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), type);
    if (const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) {
      if (fs::is_directory(documents)) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), documents);
    }
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), request.fileName.c_str());
    // Moved last, after title, filter and file name have been read from the request.
    // onExportTableResponse deletes it.
    auto* pending = new ExportDialogRequest{&background, std::move(settle), std::move(request)};
    g_signal_connect(chooser, "response", G_CALLBACK(onExportTableResponse), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
}

void addBackupDialogCommands(HostCommandTable& table, BackupDesk& desk, CommandQueue& background,
                             std::function<GtkWindow*()> parent) {
  table.addDeferred("backup_export", [&desk, &background, parent](const json& args, CommandSettle settle) {
    BackupScope scope = BackupScope::ThisPlant;
    // A bad scope is answered before any dialog opens.
    try {
      scope = backupScopeOf(args);
    } catch (const BackupError& e) {
      settle(CommandReply::reject(e.what()));
      return;
    }
    GtkFileChooserNative* chooser =
        newChooser("Yedek Dosyası Oluştur", parent(), GTK_FILE_CHOOSER_ACTION_SAVE, "Kaydet");
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    // The suggested name uses local time, while the export itself is stamped in UTC.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), suggestedBackupName(local).c_str());
    auto* request = new DialogRequest{&desk, &background, std::move(settle), scope};
    g_signal_connect(chooser, "response", G_CALLBACK(onExportResponse), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
  table.addDeferred("backup_choose", [&desk, &background, parent](const json&, CommandSettle settle) {
    GtkFileChooserNative* chooser = newChooser("Yedekten Geri Yükle", parent(), GTK_FILE_CHOOSER_ACTION_OPEN, "Aç");
    // The scope only fills the field; onChooseResponse does not use it.
    auto* request = new DialogRequest{&desk, &background, std::move(settle), BackupScope::ThisPlant};
    g_signal_connect(chooser, "response", G_CALLBACK(onChooseResponse), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
}

}  // namespace verimora::gtk

#pragma once

#include "backup/backup_commands.hpp"
#include "bridge/command_queue.hpp"
#include "bridge/host_commands.hpp"
#include "export/table_export.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>

namespace verimora::gtk {

// "Verimora PRO Yedekleri" in the user's documents folder, created when missing (on failure the
// dialogs start wherever the system puts them).
std::filesystem::path backupFolder();

// Adds the commands that ask the user for a backup file through the system's file dialog, the
// native one where the desktop offers it. Reading and writing run on `background`.
//   backup_export  {}  -> {path, folder, fileBytes} once written, or {cancelled: true}
//   backup_choose  {}  -> the restore preview of the chosen file (BackupDesk::inspect), or {cancelled: true}
// `parent` gives the window the dialogs belong to.
void addBackupDialogCommands(HostCommandTable& table, BackupDesk& desk, CommandQueue& background,
                             std::function<GtkWindow*()> parent);

// Adds the command that saves an exported table through the same kind of dialog, suggesting the
// user's documents folder and the page's file name; the file is written on `background`.
//   export_save  {format, fileName, table}  -> {path} once written, or {cancelled: true}
void addExportDialogCommand(HostCommandTable& table, CommandQueue& background, std::function<GtkWindow*()> parent);

}  // namespace verimora::gtk

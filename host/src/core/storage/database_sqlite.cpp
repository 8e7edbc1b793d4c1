#include "storage/database_parts.hpp"

// SQLite calls with Turkish failures: statements, transactions and the JSON texts values are kept as.

#include "platform/file_system.hpp"
#include "text/json_document.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace verimora::database_parts {

namespace {

constexpr int kBusyTimeoutMilliseconds = 5000;

}  // namespace

std::string systemErrorText(int code) { return platform::systemErrorText(code); }

std::string describeResult(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "veritabanı başka bir işlem tarafından kullanılıyor";
    case SQLITE_FULL:
      return "disk dolu";
    case SQLITE_READONLY:
      return "veritabanına yazılamıyor";
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "veritabanına erişim izni yok";
    case SQLITE_CANTOPEN:
      return "veritabanı dosyası açılamadı";
    case SQLITE_IOERR:
      return "disk okuma/yazma hatası";
    case SQLITE_CORRUPT:
      return "veritabanı bozuk";
    case SQLITE_NOTADB:
      return "dosya bir veritabanı değil";
    case SQLITE_NOMEM:
      return "bellek yetersiz";
    case SQLITE_TOOBIG:
      return "değer çok büyük";
    default:
      return "beklenmeyen bir veritabanı hatası oluştu";
  }
}

bool isNoRoom(int osError) { return platform::isNoRoomError(osError); }

bool failedForFullDisk(const DatabaseError& error) {
  if (const auto* sqlite = dynamic_cast<const SqliteFailure*>(&error)) return sqlite->diskFull();
  if (const auto* file = dynamic_cast<const FileFailure*>(&error)) return file->diskFull();
  return false;
}

[[noreturn]] void fail(sqlite3* database, int code, std::string_view action) {
  // SQLite's own words help whoever reads the log, not the user.
  std::cerr << "verimora: " << action << ": SQLite " << code << ": "
            << (database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(code)) << '\n';
  const int osError = database != nullptr ? sqlite3_system_errno(database) : 0;
  const int primary = code & 0xff;
  const bool systemCause = osError != 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
                                            primary == SQLITE_FULL || primary == SQLITE_PERM);
  // SQLite reports a full disk met while mapping its shared-memory file as an I/O error.
  const bool diskFull = primary == SQLITE_FULL || (systemCause && isNoRoom(osError));
  std::string text = std::string(action) + ": " + describeResult(diskFull ? SQLITE_FULL : code);
  if (systemCause && !diskFull) text += " (" + systemErrorText(osError) + ")";
  throw SqliteFailure(code, text, diskFull);
}

void execute(sqlite3* database, std::string_view sql, std::string_view action) {
  Statement statement(database, sql, action);
  while (statement.step()) {
  }
}

int userVersion(sqlite3* database) {
  Statement statement(database, "PRAGMA user_version", "Veritabanı sürümü okunamadı");
  return statement.step() ? static_cast<int>(statement.columnInteger(0)) : 0;
}

SqliteHandle openConnection(const std::filesystem::path& path, int flags, std::string_view action) {
  sqlite3* raw = nullptr;
  const int status = sqlite3_open_v2(platform::utf8Path(path).c_str(), &raw, flags, nullptr);
  SqliteHandle database(raw);  // SQLite hands out a connection to close even when opening failed
  if (status != SQLITE_OK) fail(database.get(), status, std::string(action) + ": " + platform::utf8Path(path));
  sqlite3_extended_result_codes(database.get(), 1);
  sqlite3_busy_timeout(database.get(), kBusyTimeoutMilliseconds);
  return database;
}

}  // namespace verimora::database_parts

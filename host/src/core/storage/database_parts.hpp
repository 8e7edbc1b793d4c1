#pragma once

// The database's own parts, shared by the files it is written in (opening and recovery, schema
// steps, kept values, records, scenarios, backup and restore). Nothing outside them includes this.

#include "storage/database.hpp"
#include "storage/stored_json.hpp"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace verimora::database_parts {

// --- SQLite calls (database_sqlite.cpp) ----------------------------------------------------------

std::string systemErrorText(int code);

// Turkish words for the SQLite failures a user can meet.
std::string describeResult(int code);

// Whether a system error says the disk, or the user's share of it, has no room left.
bool isNoRoom(int osError);

// A failed SQLite call; keeps the result code so opening can tell damage, a lock and a full disk apart.
class SqliteFailure : public DatabaseError {
 public:
  SqliteFailure(int code, const std::string& text, bool diskFull = false)
      : DatabaseError(text), code_(code), diskFull_(diskFull) {}
  int primaryCode() const { return code_ & 0xff; }
  // SQLite found no room on the disk, whether it said so or met it as an I/O error.
  bool diskFull() const { return diskFull_; }

 private:
  int code_;
  bool diskFull_;
};

// A file operation of opening that failed; keeps the system error so a full disk is told apart.
class FileFailure : public DatabaseError {
 public:
  FileFailure(const std::string& text, int osError) : DatabaseError(text), osError_(osError) {}
  bool diskFull() const { return isNoRoom(osError_); }

 private:
  int osError_;
};

// Whether a failure came only from the disk having no room for what was to be written.
bool failedForFullDisk(const DatabaseError& error);

// Throws the SqliteFailure for a failed call, with the Turkish words for it; SQLite's own go to the log.
[[noreturn]] void fail(sqlite3* database, int code, std::string_view action);

// One prepared statement; values only ever enter through bind*.
class Statement {
 public:
  Statement(sqlite3* database, std::string_view sql, std::string_view action) : database_(database), action_(action) {
    const int status = sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (status != SQLITE_OK) fail(database, status, action_);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // The text must outlive the statement's last step.
  void bindText(int index, std::string_view text) {
    const int status = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (status != SQLITE_OK) fail(database_, status, action_);
  }

  // True while a row is available.
  bool step() {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    fail(database_, status, action_);
  }

  std::string_view columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text == nullptr ? std::string_view() : std::string_view(text, sqlite3_column_bytes(statement_, column));
  }

  std::int64_t columnInteger(int column) const { return sqlite3_column_int64(statement_, column); }

  // Makes the statement ready to run again with new bindings.
  void reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

 private:
  sqlite3* database_;
  std::string_view action_;
  sqlite3_stmt* statement_ = nullptr;
};

void execute(sqlite3* database, std::string_view sql, std::string_view action);

int userVersion(sqlite3* database);

// A BEGIN IMMEDIATE transaction that rolls back unless committed.
class WriteTransaction {
 public:
  WriteTransaction(sqlite3* database, std::string_view action) : database_(database), action_(action) {
    execute(database_, "BEGIN IMMEDIATE", action_);
  }
  ~WriteTransaction() {
    // A failed COMMIT may already have rolled back; only an open transaction is rolled back here.
    if (sqlite3_get_autocommit(database_) == 0) sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  void commit() { execute(database_, "COMMIT", action_); }

 private:
  sqlite3* database_;
  std::string_view action_;
};

using verimora::readStoredJson;
using verimora::storedJson;

// A connection with extended result codes and a busy timeout; throws what fail throws.
SqliteHandle openConnection(const std::filesystem::path& path, int flags, std::string_view action);

// --- Schema steps (database_schema.cpp) ----------------------------------------------------------

// Each table with the description of its columns, in order.
using Schema = std::map<std::string, std::vector<std::string>>;

bool tableExists(sqlite3* database, std::string_view name);
Schema schemaOf(sqlite3* database);
// What this program's steps create at each schema version.
const Schema& schemaAtVersion(int version);
void configure(sqlite3* database);
// Takes the database to Database::kSchemaVersion, one step per transaction.
void migrate(sqlite3* database);

// --- Opening and recovery (database_recovery.cpp) ------------------------------------------------

// Whether anything, even a dangling link, sits at `path`.
bool entryExists(const std::filesystem::path& path);
// The companions lying beside `path` right now.
std::vector<std::string_view> existingCompanions(const std::filesystem::path& path);
// Moves a damaged database and the companions it had before we looked at it to
// a free "<name>.damaged-<time>[-N]"; never deletes or overwrites the user's files.
std::filesystem::path setAside(const std::filesystem::path& path, const std::vector<std::string_view>& companions);
// The damage SQLite's quick check finds in what `sql` checks; empty when that part is sound.
std::string quickCheckDamage(sqlite3* database, std::string_view sql);
// The reason to set a file aside for a failure met while reading it; empty when the failure proves no damage.
std::string damageOf(const SqliteFailure& failure);
// Opens the database at `path` for reading and writing, as Database::open tells, once the path is known
// to be a file or nothing.
SqliteHandle openForWriting(const std::filesystem::path& path, OpenReport& report);
// A database of this program's schema with sound values, opened for reading only as it is, for a disk
// without room for what opening writes; no connection when the file cannot be shown so.
SqliteHandle openAsItIs(const std::filesystem::path& path);
// Before a write on a database opened as it is for a full disk, opens it the usual way. A disk still
// full keeps it open for reading and refuses the write with that reason.
void reopenForWriting(SqliteHandle& database, const std::filesystem::path& path, OpenReport& report,
                      std::string_view action);

// --- Kept values (database_values.cpp) ----------------------------------------------------------

// Stores `jsonText` under `key` in the open write transaction; the schema's triggers give the value a
// fresh version that no earlier write of any key had.
void writeKeptValue(sqlite3* db, std::string_view key, std::string_view jsonText, std::string_view action);

// --- Records (database_records.cpp) --------------------------------------------------------------

// A listing reads the summary without the payload; a stored record reads both.
inline constexpr std::string_view kListedColumns = "id, date, shift, created_at, summary";
inline constexpr std::string_view kStoredColumns = "id, date, shift, created_at, summary, payload";

}  // namespace verimora::database_parts

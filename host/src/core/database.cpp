#include "core/database.hpp"

#include "core/json_document.hpp"
#include "core/private_folder.hpp"
#include "core/safety_copy.hpp"
#include "core/utf8_text.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace verimora {

namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMilliseconds = 5000;
constexpr int kMaxSetAsideAttempts = 1000;

// Forward steps: kMigrations[n] takes a database from user_version n to n + 1.
constexpr std::string_view kCreateVersion1[] = {
    "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE records (id TEXT PRIMARY KEY, date TEXT NOT NULL, shift TEXT NOT NULL, created_at TEXT NOT NULL, "
    "payload TEXT NOT NULL)",
    "CREATE INDEX records_by_date_shift ON records (date, shift)",
    "CREATE TABLE scenarios (id TEXT PRIMARY KEY, name TEXT NOT NULL, updated_at TEXT NOT NULL, payload TEXT NOT NULL)",
};
// A listing shows each record's summary without reading its payload. The summary goes before the
// payload in the row, so a listing stops reading a row before the payload's overflow pages.
constexpr std::string_view kToVersion2[] = {
    "CREATE TABLE records_v2 (id TEXT PRIMARY KEY, date TEXT NOT NULL, shift TEXT NOT NULL, created_at TEXT NOT NULL, "
    "summary TEXT NOT NULL DEFAULT '{}', payload TEXT NOT NULL)",
    // In rowid order, so records of one date and time keep their saving order.
    "INSERT INTO records_v2 (id, date, shift, created_at, payload) "
    "SELECT id, date, shift, created_at, payload FROM records ORDER BY rowid",
    "DROP TABLE records",
    "ALTER TABLE records_v2 RENAME TO records",
    "CREATE INDEX records_by_date_shift ON records (date, shift)",
};
// Each kept value carries the version of its last write, so a writer can tell whether another came
// first. Triggers give every write through any statement a fresh version from one clock that never
// goes back: a key removed and written again never gets an old version back. The clock keeps up with
// the time in milliseconds, so a fresh file that replaces this one (a recovery) still hands out
// higher versions while the computer's time does not go back. A value written before this step has
// no row in kv_versions and counts as version 1, which the clock never hands out.
constexpr std::string_view kToVersion3[] = {
    "CREATE TABLE kv_clock (id INTEGER PRIMARY KEY CHECK (id = 1), last INTEGER NOT NULL)",
    "INSERT INTO kv_clock (id, last) VALUES (1, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER))",
    "CREATE TABLE kv_versions (key TEXT PRIMARY KEY, version INTEGER NOT NULL)",
    "CREATE TRIGGER kv_version_on_insert AFTER INSERT ON kv BEGIN "
    "UPDATE kv_clock SET last = max(last + 1, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)); "
    "DELETE FROM kv_versions WHERE key = NEW.key; "
    "INSERT INTO kv_versions (key, version) SELECT NEW.key, last FROM kv_clock; "
    "END",
    "CREATE TRIGGER kv_version_on_update AFTER UPDATE ON kv BEGIN "
    "UPDATE kv_clock SET last = max(last + 1, CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER)); "
    "DELETE FROM kv_versions WHERE key IN (OLD.key, NEW.key); "
    "INSERT INTO kv_versions (key, version) SELECT NEW.key, last FROM kv_clock; "
    "END",
    "CREATE TRIGGER kv_version_on_delete AFTER DELETE ON kv BEGIN DELETE FROM kv_versions WHERE key = OLD.key; END",
};
constexpr std::span<const std::string_view> kMigrations[] = {kCreateVersion1, kToVersion2, kToVersion3};
static_assert(std::size(kMigrations) == Database::kSchemaVersion, "one migration step per schema version");

std::string systemErrorText(int code) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  return ::strerror_r(code, buffer, sizeof buffer);
}

// Turkish words for the SQLite failures a user can meet.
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

// Whether a system error says the disk, or the user's share of it, has no room left.
bool isNoRoom(int osError) { return osError == ENOSPC || osError == EDQUOT; }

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

void execute(sqlite3* database, std::string_view sql, std::string_view action) {
  Statement statement(database, sql, action);
  while (statement.step()) {
  }
}

int userVersion(sqlite3* database) {
  Statement statement(database, "PRAGMA user_version", "Veritabanı sürümü okunamadı");
  return statement.step() ? static_cast<int>(statement.columnInteger(0)) : 0;
}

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

// A stored value read back: another program may have written the file, so it is read as any
// document from outside is, and nothing built from it can be nested past what the walks over
// values (writing, comparing) take on the stack.
nlohmann::json readStoredJson(std::string_view text) {
  return readJsonDocument(text, {Database::kMaxValueBytes, "16 MiB", kMaxDocumentDepth}, "Kayıtlı değer");
}

// The compact JSON text of a value to store; refuses text that is not UTF-8 and values over the limit.
std::string storedJson(const nlohmann::json& value, std::string_view action) {
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception&) {
    throw DatabaseError(std::string(action) + ": değerdeki metin geçerli UTF-8 değil");
  }
  if (text.size() > Database::kMaxValueBytes) throw DatabaseError("Değer en fazla 16 MiB JSON metni olabilir");
  return text;
}

void checkKey(std::string_view key) {
  if (key.empty()) throw DatabaseError("Anahtar boş olamaz");
  if (countCharacters(key) > Database::kMaxKeyCharacters) {
    throw DatabaseError("Anahtar en fazla " + std::to_string(Database::kMaxKeyCharacters) + " karakter olabilir");
  }
}

// The companions SQLite keeps beside a database; they belong to it and move with it.
constexpr std::string_view kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  fs::path result = path;
  result += std::string(suffix);
  return result;
}

std::string localTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Whether anything, even a dangling link, sits at `path`.
bool entryExists(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return true;
  if (errno == ENOENT) return false;
  throw DatabaseError("Veritabanı açılamadı: " + path.string() + ": " + systemErrorText(errno));
}

bool anyExists(const fs::path& path) {
  if (entryExists(path)) return true;
  for (const auto suffix : kCompanionSuffixes) {
    if (entryExists(withSuffix(path, suffix))) return true;
  }
  return false;
}

// Renames without ever replacing an existing file.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot refuse to replace; the names were checked just before.
  if (entryExists(to)) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// The companions lying beside `path` right now.
std::vector<std::string_view> existingCompanions(const fs::path& path) {
  std::vector<std::string_view> found;
  for (const auto suffix : kCompanionSuffixes) {
    if (entryExists(withSuffix(path, suffix))) found.push_back(suffix);
  }
  return found;
}

// Moves a damaged database and the companions it had before we looked at it to
// a free "<name>.damaged-<time>[-N]"; never deletes or overwrites the user's files.
fs::path setAside(const fs::path& path, const std::vector<std::string_view>& companions) {
  const std::string base = path.filename().string() + ".damaged-" + localTimestamp();
  for (int attempt = 1; attempt <= kMaxSetAsideAttempts; ++attempt) {
    const fs::path target = path.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
    if (anyExists(target)) continue;
    if (!renameWithoutReplacing(path, target)) {
      if (errno == EEXIST) continue;
      throw DatabaseError("Bozuk veritabanı kenara alınamadı: " + path.string() + ": " + systemErrorText(errno));
    }
    for (const auto suffix : kCompanionSuffixes) {
      const fs::path companion = withSuffix(path, suffix);
      if (std::find(companions.begin(), companions.end(), suffix) == companions.end()) {
        // Made by our own look at the file just now: empty of user data.
        ::unlink(companion.c_str());
        continue;
      }
      // A stale journal left beside the fresh database would be replayed into it.
      if (!renameWithoutReplacing(companion, withSuffix(target, suffix))) {
        throw DatabaseError("Bozuk veritabanının yan dosyası kenara alınamadı: " + companion.string() + ": " +
                            systemErrorText(errno));
      }
    }
    return target;
  }
  throw DatabaseError("Bozuk veritabanı kenara alınamadı: " + path.string() + ": boş ad bulunamadı");
}

SqliteHandle openConnection(const fs::path& path, int flags, std::string_view action) {
  sqlite3* raw = nullptr;
  const int status = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  SqliteHandle database(raw);  // SQLite hands out a connection to close even when opening failed
  if (status != SQLITE_OK) fail(database.get(), status, std::string(action) + ": " + path.string());
  sqlite3_extended_result_codes(database.get(), 1);
  sqlite3_busy_timeout(database.get(), kBusyTimeoutMilliseconds);
  return database;
}

// A leftover log file moved to a free "<its name>.<kind>-<time>[-N]" beside it; never replaces anything.
fs::path setAsideLeftover(const fs::path& file, std::string_view kind) {
  const std::string base = file.filename().string() + "." + std::string(kind) + "-" + localTimestamp();
  for (int attempt = 1; attempt <= kMaxSetAsideAttempts; ++attempt) {
    const fs::path target = file.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
    if (renameWithoutReplacing(file, target)) {
      std::cerr << "verimora: " << file.string() << " kenara alındı: " << target.string() << '\n';
      return target;
    }
    if (errno != EEXIST) break;
  }
  throw DatabaseError("Veritabanının yanındaki dosya kenara alınamadı: " + file.string() + ": " +
                      systemErrorText(errno));
}

// Sets aside those of `suffixes` that lay beside `path` before we looked; removes the ones our look made.
// Returns where the first one went.
fs::path setAsideCompanions(const fs::path& path, std::span<const std::string_view> suffixes,
                            const std::vector<std::string_view>& before, std::string_view kind) {
  fs::path first;
  for (const auto suffix : suffixes) {
    const fs::path companion = withSuffix(path, suffix);
    if (std::find(before.begin(), before.end(), suffix) == before.end()) {
      ::unlink(companion.c_str());
      continue;
    }
    const fs::path target = setAsideLeftover(companion, kind);
    if (first.empty()) first = target;
  }
  return first;
}

// Up to `size` bytes of `file` from `offset`; fewer at its end, none when it cannot be read.
std::string readPart(const fs::path& file, std::uint64_t offset, std::size_t size) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(size, '\0');
  if (!in.seekg(static_cast<std::streamoff>(offset))) return {};
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

std::uint32_t bigEndian32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

constexpr std::string_view kDatabaseMagic{"SQLite format 3\0", 16};

// The page size in a database file header (its 100 first bytes), or 0 when it is no database header.
std::uint32_t headerPageSize(std::string_view header) {
  if (header.size() < 100 || !header.starts_with(kDatabaseMagic)) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(header.data());
  const std::uint32_t size = (std::uint32_t{b[16]} << 8) | b[17];
  return size == 1 ? 65536u : size;
}

// SQLite's log checksum, carried on from (first, second) over `size` bytes, a multiple of 8.
void logChecksum(bool bigEndian, const char* data, std::size_t size, std::uint32_t& first, std::uint32_t& second) {
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    std::uint32_t x0 = bigEndian32(data + i);
    std::uint32_t x1 = bigEndian32(data + i + 4);
    if (!bigEndian) {
      x0 = __builtin_bswap32(x0);
      x1 = __builtin_bswap32(x1);
    }
    first += x0 + second;
    second += x1 + first;
  }
}

enum class LogFit {
  Nothing,    // the log holds no committed change
  Belongs,    // nothing rules out that the log continues the file
  Unrelated,  // replaying the log would replace the file's contents with something else
};

// Whether the log beside `path` can continue that database. SQLite records no link between
// the two, so this rules out what cannot be: something that is no log, another page size, a
// file that would shrink (this program never shrinks one), or a log that rewrites every page
// without holding any of the pages already in the file.
LogFit logFit(const fs::path& path) {
  const fs::path log = withSuffix(path, "-wal");
  std::error_code error;
  const auto logSize = fs::file_size(log, error);
  if (error || logSize == 0) return LogFit::Nothing;
  const std::string header = readPart(path, 0, 100);
  const std::uint32_t pageSize = headerPageSize(header);
  // A file that is no database goes aside with its log as it is.
  if (pageSize == 0) return LogFit::Belongs;
  const std::string bytes = readPart(log, 0, logSize);
  if (bytes.size() < 32) return LogFit::Unrelated;
  const std::uint32_t magic = bigEndian32(bytes.data());
  if ((magic & ~1u) != 0x377f0682u || bigEndian32(bytes.data() + 4) != 3007000u) return LogFit::Unrelated;
  if (bigEndian32(bytes.data() + 8) != pageSize) return LogFit::Unrelated;
  const bool bigEndian = (magic & 1u) != 0;
  std::uint32_t sum0 = 0, sum1 = 0;
  logChecksum(bigEndian, bytes.data(), 24, sum0, sum1);
  if (sum0 != bigEndian32(bytes.data() + 24) || sum1 != bigEndian32(bytes.data() + 28)) return LogFit::Unrelated;

  // The committed frames, as SQLite would replay them: page number to the offsets of its contents.
  std::map<std::uint32_t, std::vector<std::size_t>> committed;
  std::vector<std::pair<std::uint32_t, std::size_t>> pending;
  std::uint32_t pagesAfter = 0;
  const std::size_t frameSize = 24 + std::size_t{pageSize};
  for (std::size_t at = 32; at + frameSize <= bytes.size(); at += frameSize) {
    const char* frame = bytes.data() + at;
    const std::uint32_t page = bigEndian32(frame);
    if (page == 0 || std::memcmp(frame + 8, bytes.data() + 16, 8) != 0) break;
    logChecksum(bigEndian, frame, 8, sum0, sum1);
    logChecksum(bigEndian, frame + 24, pageSize, sum0, sum1);
    if (sum0 != bigEndian32(frame + 16) || sum1 != bigEndian32(frame + 20)) break;
    pending.emplace_back(page, at + 24);
    if (const std::uint32_t size = bigEndian32(frame + 4); size != 0) {
      for (const auto& [p, offset] : pending) committed[p].push_back(offset);
      pending.clear();
      pagesAfter = size;
    }
  }
  if (pagesAfter == 0) return LogFit::Nothing;
  const auto filePages = fs::file_size(path, error) / pageSize;
  if (error || pagesAfter < filePages) return LogFit::Unrelated;
  for (std::uint32_t page = 1; page <= pagesAfter; ++page) {
    if (!committed.contains(page)) return LogFit::Belongs;
  }
  // Page 1 changes with every new table, so only the later pages can show the file's own history.
  for (std::uint64_t page = 2; page <= filePages; ++page) {
    const std::string own = readPart(path, (page - 1) * pageSize, pageSize);
    if (own.find_first_not_of('\0') == std::string::npos) continue;
    const auto& versions = committed[static_cast<std::uint32_t>(page)];
    const bool seen = std::any_of(versions.begin(), versions.end(), [&](std::size_t offset) {
      return std::string_view(bytes).substr(offset, pageSize) == own;
    });
    if (!seen) return LogFit::Unrelated;
  }
  return LogFit::Belongs;
}

// A copy of the database file taken before SQLite first reads it with its log, removed when done.
class FileCopy {
 public:
  explicit FileCopy(const fs::path& path) : path_(path), copy_(withSuffix(path, ".before-opening")) {
    std::error_code error;
    fs::copy_file(path_, copy_, fs::copy_options::overwrite_existing, error);
    if (error) {
      // A copy cut short, by a full disk above all, would only take the room that is missing.
      std::error_code ignored;
      fs::remove(copy_, ignored);
      throw FileFailure(
          "Veritabanının açılmadan önceki kopyası alınamadı: " + copy_.string() + ": " + systemErrorText(error.value()),
          error.value());
    }
  }
  ~FileCopy() {
    std::error_code ignored;
    for (const std::string_view suffix : {"", "-wal", "-shm", "-journal"})
      fs::remove(withSuffix(copy_, suffix), ignored);
  }
  FileCopy(const FileCopy&) = delete;
  FileCopy& operator=(const FileCopy&) = delete;

  const fs::path& path() const { return copy_; }

  // Puts the file back exactly as it was before opening.
  void restore() {
    if (::rename(copy_.c_str(), path_.c_str()) != 0) {
      throw DatabaseError("Veritabanı açılmadan önceki haline döndürülemedi: " + path_.string() + ": " +
                          systemErrorText(errno));
    }
  }

 private:
  fs::path path_;
  fs::path copy_;
};

// What probing an existing file found: a healthy connection, or why the file must be set aside.
struct Probe {
  SqliteHandle database;
  std::string damage;
};

constexpr std::string_view kQuickCheckFailed = "Veritabanı bozuk: bütünlük denetiminden geçmedi.";
constexpr std::string_view kUnrelatedLog =
    "Veri dosyasının yanındaki günlük dosyası (-wal) bu veri dosyasına ait değil.";
constexpr std::string_view kLogWithoutDatabase = "Veri dosyası yoktu, yanında yalnızca günlük dosyası bulundu.";

// The damage SQLite's quick check finds in what `sql` checks; empty when that part is sound.
std::string quickCheckDamage(sqlite3* database, std::string_view sql) {
  Statement check(database, sql, "Veritabanı denetlenemedi");
  const std::string verdict = check.step() ? std::string(check.columnText(0)) : std::string();
  if (verdict == "ok") return {};
  std::cerr << "verimora: " << sql << ": " << verdict << '\n';
  return std::string(kQuickCheckFailed);
}

// The reason to set a file aside for a failure met while reading it; empty when the failure proves no damage.
std::string damageOf(const SqliteFailure& failure) {
  if (failure.primaryCode() == SQLITE_NOTADB) {
    return "Veritabanı dosyası bir veritabanı olarak açılamadı (dosya bozuk ya da başka bir dosya).";
  }
  if (failure.primaryCode() == SQLITE_CORRUPT) return "Veritabanı bozuk: okunurken hasar bulundu.";
  return {};  // a lock or an unreadable disk is no proof of damage
}

bool tableExists(sqlite3* database, std::string_view name) {
  Statement select(database, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1",
                   "Veritabanı şeması okunamadı");
  select.bindText(1, name);
  return select.step();
}

// Each table with the description of its columns, in order.
using Schema = std::map<std::string, std::vector<std::string>>;

Schema schemaOf(sqlite3* database) {
  constexpr std::string_view action = "Veritabanı şeması okunamadı";
  Schema schema;
  Statement tables(database,
                   R"(SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\')",
                   action);
  while (tables.step()) {
    const std::string name(tables.columnText(0));
    auto& columns = schema[name];
    Statement info(database, R"(SELECT name, type, "notnull", dflt_value, pk FROM pragma_table_info(?1))", action);
    info.bindText(1, name);
    while (info.step()) {
      std::string column;
      for (int i = 0; i < 5; ++i) column.append(info.columnText(i)).push_back('|');
      columns.push_back(std::move(column));
    }
  }
  return schema;
}

// What this program's steps create at each schema version.
const Schema& schemaAtVersion(int version) {
  static const std::vector<Schema> schemas = [] {
    auto memory = openConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "Veritabanı açılamadı");
    std::vector<Schema> all{schemaOf(memory.get())};
    for (const auto step : kMigrations) {
      for (const auto sql : step) execute(memory.get(), sql, "Veritabanı şeması kurulamadı");
      all.push_back(schemaOf(memory.get()));
    }
    return all;
  }();
  return schemas.at(static_cast<std::size_t>(version));
}

// Why the file header alone rules the file out; SQLite would only read a file of a newer format.
std::string headerDamage(const fs::path& path) {
  const std::string header = readPart(path, 0, 100);
  if (headerPageSize(header) == 0) return {};  // SQLite itself says what is wrong
  if (static_cast<unsigned char>(header[18]) > 2 || static_cast<unsigned char>(header[19]) > 2) {
    return "Veritabanı bu programın yazamadığı daha yeni bir SQLite biçiminde.";
  }
  return {};
}

// Opens the file and proves it is this program's and writable, without changing a byte of it.
// Throws DatabaseError when the file cannot be used though nothing shows it damaged or foreign.
Probe probeExisting(const fs::path& path) {
  if (auto damage = headerDamage(path); !damage.empty()) return {nullptr, std::move(damage)};
  auto database = openConnection(path, SQLITE_OPEN_READWRITE, "Veritabanı açılamadı");
  // Until the file is known to be ours, closing must not checkpoint its WAL into it.
  sqlite3_db_config(database.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  try {
    const int version = userVersion(database.get());
    if (version < 0) {
      return {nullptr, "Veritabanının şema sürümü tanınmıyor (" + std::to_string(version) + ")."};
    }
    if (version > Database::kSchemaVersion) {
      return {nullptr, "Veritabanı bu programdan daha yeni bir Verimora PRO sürümüne ait (şema sürümü " +
                           std::to_string(version) + ")."};
    }
    if (schemaOf(database.get()) != schemaAtVersion(version)) {
      std::cerr << "verimora: " << path.string() << ": şema sürüm " << version << " ile uyuşmuyor\n";
      return {nullptr,
              "Veritabanındaki tablolar Verimora PRO'nunkilerle uyuşmuyor (dosya başka bir programa ait "
              "olabilir)."};
    }
    // The values are what the page needs at once; the records are checked later, off the start.
    if (tableExists(database.get(), "kv")) {
      if (auto damage = quickCheckDamage(database.get(), "PRAGMA quick_check(kv)"); !damage.empty()) {
        return {nullptr, std::move(damage)};
      }
    }
    // Every later write would fail on a file SQLite opened read-only; a rolled-back write proves it.
    const std::string action = "Veritabanına yazılamıyor: " + path.string();
    if (sqlite3_db_readonly(database.get(), "main") == 1) throw DatabaseError(action + " (dosya salt okunur)");
    WriteTransaction proof(database.get(), action);
    execute(database.get(), "CREATE TABLE verimora_write_proof (x)", action);
  } catch (const SqliteFailure& failure) {
    auto damage = damageOf(failure);
    if (damage.empty()) throw;
    return {nullptr, std::move(damage)};
  }
  sqlite3_db_config(database.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {std::move(database), {}};
}

// Our own look at a file may leave companions SQLite made for it; they hold nothing.
void removeCompanionsMadeSince(const fs::path& path, const std::vector<std::string_view>& before) {
  for (const auto suffix : kCompanionSuffixes) {
    if (std::find(before.begin(), before.end(), suffix) == before.end()) ::unlink(withSuffix(path, suffix).c_str());
  }
}

constexpr std::string_view kLogFiles[] = {"-wal", "-shm"};

// Whether another process has the database open: SQLite's connections hold a read lock on the
// "DMS" byte of the -shm file while they use it. Their log is live and theirs, never a leftover.
bool inUseElsewhere(const fs::path& path) {
  constexpr off_t kDmsByte = 128;
  const int fd = ::open(withSuffix(path, "-shm").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kDmsByte;
  lock.l_len = 1;
  const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// Opens the existing database at `path` when it is this program's and usable; otherwise sets it aside
// and returns no connection. A log beside it is replayed only when it can belong to it. `report` tells
// what was set aside.
SqliteHandle openExisting(const fs::path& path, OpenReport& report) {
  const auto fit = inUseElsewhere(path) ? LogFit::Nothing : logFit(path);
  if (fit == LogFit::Unrelated) {
    const fs::path logAside = setAsideCompanions(path, kLogFiles, existingCompanions(path), "unrelated");
    report = {.recovered = true,
              .setAsidePath = logAside.string(),
              .reason = std::string(kUnrelatedLog),
              .keptDatabase = true};
  }
  // The log's pages will stand in for the file's: keep the file as it was until the result proves sound.
  std::optional<FileCopy> copy;
  if (fit == LogFit::Belongs) copy.emplace(path);
  const auto companions = existingCompanions(path);
  Probe probe;
  try {
    probe = probeExisting(path);
  } catch (const DatabaseError&) {
    removeCompanionsMadeSince(path, companions);
    throw;
  }
  if (probe.database) return std::move(probe.database);
  std::cerr << "verimora: " << path.string() << ": " << probe.damage << '\n';

  if (copy) {
    // Whether the file alone, without the log, is sound.
    const auto copyCompanions = existingCompanions(copy->path());
    Probe alone;
    try {
      alone = probeExisting(copy->path());
    } catch (const DatabaseError& error) {
      // A disk too full to look at the file alone proves nothing against the file with its log.
      if (failedForFullDisk(error)) {
        removeCompanionsMadeSince(copy->path(), copyCompanions);
        removeCompanionsMadeSince(path, companions);
        throw;
      }
    }
    const bool soundAlone = alone.database != nullptr;
    alone.database.reset();
    removeCompanionsMadeSince(copy->path(), copyCompanions);
    if (soundAlone) {
      copy->restore();
      const fs::path logAside = setAsideCompanions(path, kLogFiles, companions, "unrelated");
      probe = probeExisting(path);
      if (probe.database) {
        report = {.recovered = true,
                  .setAsidePath = logAside.string(),
                  .reason = std::string(kUnrelatedLog),
                  .keptDatabase = true};
        return std::move(probe.database);
      }
    }
  }
  // Only what lay beside the file before we looked goes with it; a log already set aside stays apart.
  std::vector<std::string_view> stillThere;
  for (const auto suffix : existingCompanions(path)) {
    if (std::find(companions.begin(), companions.end(), suffix) != companions.end()) stillThere.push_back(suffix);
  }
  report = {.recovered = true, .setAsidePath = setAside(path, stillThere).string(), .reason = std::move(probe.damage)};
  return nullptr;
}

void configure(sqlite3* database) {
  // WAL where the file system supports it; otherwise SQLite keeps its rollback
  // journal, which with synchronous=FULL is just as safe, only slower.
  execute(database, "PRAGMA journal_mode = WAL", "Veritabanı ayarlanamadı");
  execute(database, "PRAGMA synchronous = FULL", "Veritabanı ayarlanamadı");
  execute(database, "PRAGMA foreign_keys = ON", "Veritabanı ayarlanamadı");
}

void migrate(sqlite3* database) {
  constexpr std::string_view action = "Veritabanı şeması güncellenemedi";
  for (;;) {
    WriteTransaction transaction(database, action);
    // Read under the write lock so two programs opening at once never both migrate.
    const int version = userVersion(database);
    if (version == Database::kSchemaVersion) return;
    if (version < 0 || version > Database::kSchemaVersion) {
      throw DatabaseError(std::string(action) + ": beklenmeyen şema sürümü " + std::to_string(version));
    }
    for (const auto sql : kMigrations[version]) execute(database, sql, action);
    // PRAGMA takes no bound parameters; the number comes from this program, never from data.
    execute(database, "PRAGMA user_version = " + std::to_string(version + 1), action);
    transaction.commit();
  }
}

// Opens the database at `path` for reading and writing, as Database::open tells, once the path is known
// to be a file or nothing.
SqliteHandle openForWriting(const fs::path& path, OpenReport& report) {
  std::error_code error;
  const bool exists = entryExists(path);
  // SQLite deletes a log it finds without a database, or beside an empty one; it may hold the user's work.
  if (const auto companions = existingCompanions(path);
      !companions.empty() && (!exists || (fs::is_regular_file(path, error) && fs::file_size(path, error) == 0)) &&
      !inUseElsewhere(path)) {
    report = {.recovered = true,
              .setAsidePath = setAsideCompanions(path, kCompanionSuffixes, companions, "orphan").string(),
              .reason = std::string(kLogWithoutDatabase)};
  }
  SqliteHandle database;
  if (exists) database = openExisting(path, report);
  if (!database) {
    database = openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "Veritabanı oluşturulamadı");
  }
  configure(database.get());
  migrate(database.get());
  return database;
}

// Opens a database of this program's schema with sound values for reading only: for a disk without room
// for what opening writes (the copy taken before a log is replayed, SQLite's shared-memory file, a
// migration). In exclusive locking mode SQLite keeps the log's index in this process's memory, so the file
// and its log stay byte for byte as they are; at most an empty log is opened beside a file that had none.
// Returns no connection when the file cannot be shown so; the reason goes to the log.
SqliteHandle openAsItIs(const fs::path& path) {
  const auto companions = existingCompanions(path);
  std::string refusal;
  try {
    refusal = headerDamage(path);
    if (refusal.empty()) {
      constexpr std::string_view action = "Veritabanı açılamadı";
      auto database = openConnection(path, SQLITE_OPEN_READWRITE, action);
      sqlite3_db_config(database.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      execute(database.get(), "PRAGMA locking_mode = EXCLUSIVE", action);
      execute(database.get(), "PRAGMA query_only = ON", action);
      if (const int version = userVersion(database.get()); version != Database::kSchemaVersion) {
        refusal = "şema sürümü " + std::to_string(version);
      } else if (schemaOf(database.get()) != schemaAtVersion(version)) {
        refusal = "tablolar bu programınkilerle uyuşmuyor";
      } else {
        refusal = quickCheckDamage(database.get(), "PRAGMA quick_check(kv)");
      }
      if (refusal.empty()) return database;
    }
  } catch (const DatabaseError& error) {
    refusal = error.what();
  }
  std::cerr << "verimora: " << path.string() << " olduğu gibi de açılamadı: " << refusal << '\n';
  removeCompanionsMadeSince(path, companions);
  return nullptr;
}

// Whether the connection is one of openAsItIs, which never writes.
bool readsOnly(sqlite3* database) {
  Statement pragma(database, "PRAGMA query_only", "Veritabanı ayarı okunamadı");
  return pragma.step() && pragma.columnInteger(0) != 0;
}

// Before a write on a database opened as it is for a full disk, opens it the usual way. A disk still
// full keeps it open for reading and refuses the write with that reason.
void reopenForWriting(SqliteHandle& database, const fs::path& path, OpenReport& report, std::string_view action) {
  if (!database || !readsOnly(database.get())) return;
  database.reset();  // it holds the file's exclusive lock
  try {
    database = openForWriting(path, report);
    return;
  } catch (const DatabaseError& error) {
    database = openAsItIs(path);
    if (!failedForFullDisk(error)) throw;
  }
  report.diskFull = true;
  throw SqliteFailure(SQLITE_FULL, std::string(action) + ": " + describeResult(SQLITE_FULL), true);
}

}  // namespace

void SqliteCloser::operator()(sqlite3* database) const noexcept { sqlite3_close_v2(database); }

Database::Database(SqliteHandle database, std::filesystem::path path, OpenReport report, DatabaseOptions options)
    : database_(std::move(database)),
      path_(std::move(path)),
      report_(std::move(report)),
      options_(std::move(options)) {}

Database::~Database() = default;

Database::Opened Database::open(const std::filesystem::path& path, DatabaseOptions options) {
  if (const auto failure = createPrivateFolder(path.parent_path()); !failure.empty()) throw DatabaseError(failure);
  OpenReport report;
  SqliteHandle database;
  const bool exists = entryExists(path);
  // Only a file can be a database: reading a pipe or a device would wait forever, and neither is ours
  // to set aside.
  if (struct stat info{}; exists && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    throw DatabaseError("Veritabanı açılamadı: " + path.string() +
                        (S_ISDIR(info.st_mode) ? " bir klasör, veritabanı dosyası değil"
                                               : " sıradan bir dosya değil (örneğin bir boru ya da aygıt)"));
  }
  try {
    database = openForWriting(path, report);
  } catch (const DatabaseError& error) {
    // A full disk is no reason to keep the user from data: it is shown as it is, and the first write
    // once there is room opens it the usual way.
    if (!exists || !failedForFullDisk(error)) throw;
    database = openAsItIs(path);
    if (!database) throw;
    std::cerr << "verimora: " << error.what() << "; veriler olduğu gibi açıldı, yer açılana kadar değişiklikler "
              << "saklanamıyor\n";
    report.diskFull = true;
  }
  auto opened = std::unique_ptr<Database>(new Database(std::move(database), path, report, std::move(options)));
  return {std::move(opened), std::move(report)};
}

OpenReport Database::openReport() const { return report_; }

sqlite3* Database::connection() const {
  if (!database_) {
    throw DatabaseError("Veritabanı kullanılamıyor: bozuk dosya kenara alındı ama yerine yenisi açılamadı");
  }
  return database_.get();
}

std::filesystem::path Database::writeSafetyCopy() { return verimora::writeSafetyCopy(connection(), path_); }

OpenReport Database::checkWholeFile() {
  if (wholeFileChecked_ || !database_) return report_;
  std::string damage;
  try {
    damage = quickCheckDamage(database_.get(), "PRAGMA quick_check");
  } catch (const SqliteFailure& failure) {
    damage = damageOf(failure);
    if (damage.empty()) throw;  // not checked: the next call tries again
  }
  wholeFileChecked_ = true;
  if (damage.empty()) return report_;

  constexpr std::string_view action = "Bozuk veritabanının yerine yenisi açılamadı";
  struct Value {
    std::string key, value, updatedAt;
  };
  std::vector<Value> values;
  bool valuesRead = true;
  try {
    Statement select(database_.get(), "SELECT key, value, updated_at FROM kv", action);
    while (select.step()) {
      values.push_back(
          {std::string(select.columnText(0)), std::string(select.columnText(1)), std::string(select.columnText(2))});
    }
  } catch (const DatabaseError&) {
    values.clear();
    valuesRead = false;
  }
  // The file keeps exactly what it held: this session's writes stay in its WAL, which moves with it.
  sqlite3_db_config(database_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  database_.reset();
  fs::path aside;
  try {
    aside = setAside(path_, existingCompanions(path_));
  } catch (const DatabaseError&) {
    // Keep working on the damaged file as before the check rather than on nothing.
    database_ = openConnection(path_, SQLITE_OPEN_READWRITE, "Veritabanı açılamadı");
    throw;
  }
  report_ = {.recovered = true, .setAsidePath = aside.string(), .reason = std::move(damage), .keptValues = false};
  auto fresh = openConnection(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "Veritabanı oluşturulamadı");
  configure(fresh.get());
  migrate(fresh.get());
  WriteTransaction transaction(fresh.get(), action);
  Statement insert(fresh.get(), "INSERT INTO kv (key, value, updated_at) VALUES (?1, ?2, ?3)", action);
  for (const auto& value : values) {
    insert.reset();
    insert.bindText(1, value.key);
    insert.bindText(2, value.value);
    insert.bindText(3, value.updatedAt);
    insert.step();
  }
  transaction.commit();
  database_ = std::move(fresh);
  report_.keptValues = valuesRead;
  return report_;
}

void Database::commitWrite(std::string_view action, const std::function<void(sqlite3*)>& write) {
  reopenForWriting(database_, path_, report_, action);
  try {
    WriteTransaction transaction(connection(), action);
    write(connection());
    if (options_.beforeCommit) options_.beforeCommit();
    transaction.commit();
  } catch (const SqliteFailure& failure) {
    if (failure.diskFull()) report_.diskFull = true;
    throw;
  }
  report_.diskFull = false;
}

namespace {

// Stores `jsonText` under `key` in the open write transaction; the schema's triggers give the value a
// fresh version that no earlier write of any key had.
void writeKeptValue(sqlite3* db, std::string_view key, std::string_view jsonText, std::string_view action) {
  Statement upsert(db,
                   "INSERT INTO kv (key, value, updated_at) VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
                   action);
  upsert.bindText(1, key);
  upsert.bindText(2, jsonText);
  upsert.step();
}

// The stored JSON text under `key` with its version; nothing when the key is absent.
struct KeptRow {
  std::string jsonText;
  std::int64_t version = 0;
};

// A value written before values had versions has none of its own: it counts as version 1.
constexpr std::string_view kKeptVersionColumn = "coalesce(kv_versions.version, 1)";
constexpr std::string_view kKeptRowFrom =
    " FROM kv LEFT JOIN kv_versions ON kv_versions.key = kv.key WHERE kv.key = ?1";

std::optional<KeptRow> readKeptRow(sqlite3* db, std::string_view key, std::string_view action) {
  Statement select(db, "SELECT kv.value, " + std::string(kKeptVersionColumn) + std::string(kKeptRowFrom), action);
  select.bindText(1, key);
  if (!select.step()) return std::nullopt;
  return KeptRow{std::string(select.columnText(0)), select.columnInteger(1)};
}

// The version stored under `key`, 0 when absent, without reading the value.
std::int64_t keptVersion(sqlite3* db, std::string_view key, std::string_view action) {
  Statement select(db, "SELECT " + std::string(kKeptVersionColumn) + std::string(kKeptRowFrom), action);
  select.bindText(1, key);
  return select.step() ? select.columnInteger(0) : 0;
}

nlohmann::json parseKeptValue(std::string_view jsonText, std::string_view action) {
  try {
    return readStoredJson(jsonText);
  } catch (const DocumentError&) {
    throw DatabaseError(std::string(action) + ": kayıtlı değer bozuk");
  }
}

VersionedValue versionedFromRow(const std::optional<KeptRow>& row, std::string_view action) {
  if (!row) return {};
  return {parseKeptValue(row->jsonText, action), row->version};
}

}  // namespace

std::optional<nlohmann::json> Database::get(std::string_view key) const {
  checkKey(key);
  constexpr std::string_view action = "Değer okunamadı";
  Statement select(connection(), "SELECT value FROM kv WHERE key = ?1", action);
  select.bindText(1, key);
  if (!select.step()) return std::nullopt;
  return parseKeptValue(select.columnText(0), action);
}

VersionedValue Database::getVersioned(std::string_view key) const {
  checkKey(key);
  constexpr std::string_view action = "Değer okunamadı";
  return versionedFromRow(readKeptRow(connection(), key, action), action);
}

void Database::put(std::string_view key, const nlohmann::json& value) {
  checkKey(key);
  constexpr std::string_view action = "Değer kaydedilemedi";
  const std::string text = storedJson(value, action);
  commitWrite(action, [&](sqlite3* database) { writeKeptValue(database, key, text, action); });
}

VersionedWrite Database::putIfVersion(std::string_view key, const nlohmann::json& value, std::int64_t expectedVersion) {
  checkKey(key);
  constexpr std::string_view action = "Değer kaydedilemedi";
  const std::string text = storedJson(value, action);
  VersionedWrite outcome;
  // Checked and written under one write lock, so no other writer can come in between.
  commitWrite(action, [&](sqlite3* database) {
    if (keptVersion(database, key, action) != expectedVersion) {
      outcome.stored = versionedFromRow(readKeptRow(database, key, action), action);
      return;
    }
    writeKeptValue(database, key, text, action);
    outcome.written = true;
    outcome.stored.version = keptVersion(database, key, action);
  });
  return outcome;
}

bool Database::remove(std::string_view key) {
  checkKey(key);
  return deleteRow("DELETE FROM kv WHERE key = ?1", key, "Değer silinemedi");
}

VersionedWrite Database::removeIfVersion(std::string_view key, std::int64_t expectedVersion) {
  checkKey(key);
  constexpr std::string_view action = "Değer silinemedi";
  VersionedWrite outcome;
  commitWrite(action, [&](sqlite3* database) {
    if (keptVersion(database, key, action) != expectedVersion) {
      outcome.stored = versionedFromRow(readKeptRow(database, key, action), action);
      return;
    }
    Statement erase(database, "DELETE FROM kv WHERE key = ?1", action);
    erase.bindText(1, key);
    erase.step();
    outcome.written = true;
  });
  return outcome;
}

bool Database::deleteRow(std::string_view sql, std::string_view value, std::string_view action) {
  bool removed = false;
  commitWrite(action, [&](sqlite3* database) {
    Statement erase(database, sql, action);
    erase.bindText(1, value);
    erase.step();
    removed = sqlite3_changes(database) > 0;
  });
  return removed;
}

namespace {

constexpr std::string_view kListedColumns = "id, date, shift, created_at, summary";
constexpr std::string_view kStoredColumns = "id, date, shift, created_at, summary, payload";

nlohmann::json parseColumn(const Statement& row, int column, const ListedRecord& record, std::string_view action) {
  try {
    return readStoredJson(row.columnText(column));
  } catch (const DocumentError&) {
    throw DatabaseError(std::string(action) + ": " + record.date + " tarihli kayıt bozuk");
  }
}

// Reads the columns of kListedColumns, in that order. The summary text is handed on as it is kept:
// one that is not even JSON (another tool wrote it) is named by the readers, never fails its month.
ListedRecord listedFromRow(const Statement& row) {
  return ListedRecord{std::string(row.columnText(0)), std::string(row.columnText(1)), std::string(row.columnText(2)),
                      std::string(row.columnText(3)), std::string(row.columnText(4))};
}

// Reads the columns of kStoredColumns, in that order.
StoredRecord storedFromRow(const Statement& row, std::string_view action) {
  StoredRecord record{listedFromRow(row), nullptr};
  record.payload = parseColumn(row, 5, record, action);
  return record;
}

std::optional<StoredRecord> selectRecord(sqlite3* database, std::string_view id, std::string_view action) {
  Statement select(database, "SELECT " + std::string(kStoredColumns) + " FROM records WHERE id = ?1", action);
  select.bindText(1, id);
  if (!select.step()) return std::nullopt;
  return storedFromRow(select, action);
}

}  // namespace

StoredRecord Database::addRecord(std::string_view id, std::string_view date, std::string_view shift,
                                 const nlohmann::json& summary, const nlohmann::json& payload) {
  constexpr std::string_view action = "Kayıt saklanamadı";
  const std::string summaryText = storedJson(summary, action);
  const std::string payloadText = storedJson(payload, action);
  commitWrite(action, [&](sqlite3* database) {
    Statement taken(database, "SELECT 1 FROM records WHERE id = ?1", action);
    taken.bindText(1, id);
    if (taken.step()) throw DatabaseError(std::string(action) + ": bu kimlikle bir kayıt zaten var");
    Statement insert(database,
                     "INSERT INTO records (id, date, shift, created_at, summary, payload) "
                     "VALUES (?1, ?2, ?3, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?4, ?5)",
                     action);
    insert.bindText(1, id);
    insert.bindText(2, date);
    insert.bindText(3, shift);
    insert.bindText(4, summaryText);
    insert.bindText(5, payloadText);
    insert.step();
  });
  auto added = selectRecord(connection(), id, "Kayıt okunamadı");
  if (!added) throw DatabaseError(std::string(action) + ": kayıt yazıldıktan sonra okunamadı");
  return std::move(*added);
}

std::optional<StoredRecord> Database::findRecord(std::string_view id) const {
  return selectRecord(connection(), id, "Kayıt okunamadı");
}

std::vector<ListedRecord> Database::recordsBetween(std::string_view from, std::string_view to) const {
  constexpr std::string_view action = "Kayıtlar okunamadı";
  // rowid follows the order of saving; created_at alone can tie within a millisecond.
  Statement select(connection(),
                   "SELECT " + std::string(kListedColumns) +
                       " FROM records WHERE date BETWEEN ?1 AND ?2 ORDER BY date, created_at, rowid",
                   action);
  select.bindText(1, from);
  select.bindText(2, to);
  std::vector<ListedRecord> found;
  while (select.step()) found.push_back(listedFromRow(select));
  return found;
}

std::vector<int> Database::recordYears() const {
  // Only the date index is read, never the rows.
  Statement select(connection(),
                   "SELECT DISTINCT CAST(substr(date, 1, 4) AS INTEGER) AS year FROM records ORDER BY year",
                   "Kayıt yılları okunamadı");
  std::vector<int> years;
  while (select.step()) years.push_back(static_cast<int>(select.columnInteger(0)));
  return years;
}

std::optional<StoredRecord> Database::correctRecordPurchase(std::string_view id, const nlohmann::json& correction,
                                                            const nlohmann::json& summary) {
  constexpr std::string_view action = "Kayıt düzeltilemedi";
  const std::string summaryText = storedJson(summary, action);
  std::optional<StoredRecord> corrected;
  commitWrite(action, [&](sqlite3* database) {
    // Read inside the write transaction so no other writer slips in between.
    corrected = selectRecord(database, id, action);
    if (!corrected) return;
    auto& payload = corrected->payload;
    if (!payload.is_object()) throw DatabaseError(std::string(action) + ": kayıt içeriği bir nesne değil");
    auto corrections = payload.find("corrections");
    if (corrections == payload.end()) corrections = payload.emplace("corrections", nlohmann::json::array()).first;
    if (!corrections->is_array()) {
      throw DatabaseError(std::string(action) + ": kayıttaki düzeltmeler (\"corrections\") bir dizi değil");
    }
    corrections->push_back(correction);
    corrected->summaryJson = summaryText;
    const std::string payloadText = storedJson(payload, action);
    Statement update(database, "UPDATE records SET summary = ?2, payload = ?3 WHERE id = ?1", action);
    update.bindText(1, id);
    update.bindText(2, summaryText);
    update.bindText(3, payloadText);
    update.step();
  });
  return corrected;
}

bool Database::removeRecord(std::string_view id) {
  return deleteRow("DELETE FROM records WHERE id = ?1", id, "Kayıt silinemedi");
}

namespace {

std::vector<StoredScenario> selectScenarios(sqlite3* database, std::string_view where, std::string_view id) {
  constexpr std::string_view action = "Senaryolar okunamadı";
  Statement select(database,
                   "SELECT id, name, updated_at, payload FROM scenarios " + std::string(where) + " ORDER BY name, id",
                   action);
  if (!id.empty()) select.bindText(1, id);
  std::vector<StoredScenario> found;
  while (select.step()) {
    found.push_back({std::string(select.columnText(0)), std::string(select.columnText(1)),
                     std::string(select.columnText(2)), readStoredJson(select.columnText(3))});
  }
  return found;
}

}  // namespace

std::vector<StoredScenario> Database::scenarios() const { return selectScenarios(connection(), "", ""); }

StoredScenario Database::putScenario(std::string_view id, std::string_view name, const nlohmann::json& payload) {
  constexpr std::string_view action = "Senaryo saklanamadı";
  const std::string payloadText = storedJson(payload, action);
  commitWrite(action, [&](sqlite3* database) {
    Statement taken(database, "SELECT 1 FROM scenarios WHERE name = ?1 AND id <> ?2", action);
    taken.bindText(1, name);
    taken.bindText(2, id);
    if (taken.step()) throw DatabaseError(std::string(action) + ": bu adla başka bir senaryo var");
    Statement upsert(database,
                     "INSERT INTO scenarios (id, name, updated_at, payload) "
                     "VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?3) "
                     "ON CONFLICT(id) DO UPDATE SET name = excluded.name, updated_at = excluded.updated_at, "
                     "payload = excluded.payload",
                     action);
    upsert.bindText(1, id);
    upsert.bindText(2, name);
    upsert.bindText(3, payloadText);
    upsert.step();
  });
  auto saved = selectScenarios(connection(), "WHERE id = ?1", id);
  if (saved.empty()) throw DatabaseError(std::string(action) + ": senaryo yazıldıktan sonra okunamadı");
  return std::move(saved.front());
}

bool Database::removeScenario(std::string_view id) {
  return deleteRow("DELETE FROM scenarios WHERE id = ?1", id, "Senaryo silinemedi");
}

std::string Database::backupDocument(std::string_view programVersion, std::string_view createdAt) const {
  constexpr std::string_view action = "Yedek hazırlanamadı";
  // One read transaction, so the values, scenarios and records are of one moment.
  execute(connection(), "BEGIN", action);
  struct EndRead {
    sqlite3* database;
    ~EndRead() { sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr); }
  } endRead{connection()};
  std::map<std::string, nlohmann::json> values;
  for (const auto key : kBackupValueKeys) {
    if (auto value = get(key)) values.emplace(std::string(key), std::move(*value));
  }
  std::vector<RecordTexts> records;
  Statement select(connection(),
                   "SELECT " + std::string(kStoredColumns) + " FROM records ORDER BY date, created_at, rowid", action);
  while (select.step()) {
    records.push_back({std::string(select.columnText(0)), std::string(select.columnText(1)),
                       std::string(select.columnText(2)), std::string(select.columnText(3)),
                       std::string(select.columnText(4)), std::string(select.columnText(5))});
    const auto& record = records.back();
    if (!nlohmann::json::accept(record.summaryJson) || !nlohmann::json::accept(record.payloadJson)) {
      throw DatabaseError(std::string(action) + ": " + record.date + " tarihli kayıt bozuk");
    }
  }
  return backupDocumentText(programVersion, createdAt, values, scenarios(), records);
}

static_assert(kMaxBackupPartBytes == Database::kMaxValueBytes, "a backup holds no part the database cannot keep");

namespace {

constexpr std::string_view kRestoreAction = "Geri yükleme yapılamadı";

void restoreValues(sqlite3* database, const CheckedBackup& backup) {
  for (const auto key : kBackupValueKeys) {
    Statement erase(database, "DELETE FROM kv WHERE key = ?1", kRestoreAction);
    erase.bindText(1, key);
    erase.step();
  }
  for (const auto& [key, value] : backup.values) {
    writeKeptValue(database, key, storedJson(value, kRestoreAction), kRestoreAction);
  }
}

void restoreScenarios(sqlite3* database, const CheckedBackup& backup, RestoreOutcome& outcome) {
  std::vector<std::string> takenNames;
  std::vector<const StoredScenario*> fresh;
  {
    Statement names(database, "SELECT name FROM scenarios", kRestoreAction);
    while (names.step()) takenNames.emplace_back(names.columnText(0));
    Statement exists(database, "SELECT 1 FROM scenarios WHERE id = ?1", kRestoreAction);
    for (const auto& scenario : backup.scenarios) {
      exists.reset();
      exists.bindText(1, scenario.id);
      if (exists.step()) {
        ++outcome.scenariosSkipped;
      } else {
        fresh.push_back(&scenario);
      }
    }
  }
  std::vector<std::string> incomingNames;
  for (const auto* scenario : fresh) incomingNames.push_back(scenario->name);
  const auto names = mergedScenarioNames(takenNames, incomingNames);
  Statement insertScenario(database, "INSERT INTO scenarios (id, name, updated_at, payload) VALUES (?1, ?2, ?3, ?4)",
                           kRestoreAction);
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    insertScenario.reset();
    insertScenario.bindText(1, fresh[i]->id);
    insertScenario.bindText(2, names[i]);
    insertScenario.bindText(3, fresh[i]->updatedAt);
    const auto payloadText = storedJson(fresh[i]->payload, kRestoreAction);
    insertScenario.bindText(4, payloadText);
    insertScenario.step();
    ++outcome.scenariosAdded;
    if (names[i] != fresh[i]->name) ++outcome.scenariosRenamed;
  }
}

// The records' own texts, as the backup holds them: checked when it was read, never written out again.
void restoreRecords(sqlite3* database, const CheckedBackup& backup, RestoreOutcome& outcome,
                    const RestoreProgress& progress) {
  Statement insertRecord(database,
                         "INSERT INTO records (id, date, shift, created_at, summary, payload) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (id) DO NOTHING",
                         kRestoreAction);
  std::size_t done = 0;
  for (const auto& record : backup.records) {
    insertRecord.reset();
    insertRecord.bindText(1, record.id);
    insertRecord.bindText(2, record.date);
    insertRecord.bindText(3, record.shift);
    insertRecord.bindText(4, record.createdAt);
    insertRecord.bindText(5, backup.summaryOf(record));
    insertRecord.bindText(6, backup.payloadOf(record));
    insertRecord.step();
    if (sqlite3_changes(database) > 0) {
      ++outcome.recordsAdded;
    } else {
      ++outcome.recordsSkipped;
    }
    // Told now and then: the count is read from another thread.
    if (progress && (++done % 256 == 0 || done == backup.records.size())) progress(done);
  }
}

}  // namespace

RestoreOutcome Database::restoreBackup(const CheckedBackup& backup, RestoreMode mode, RestoreProgress progress) {
  RestoreOutcome outcome;
  try {
    outcome.safetyCopy = writeSafetyCopy().string();
  } catch (const DatabaseError& error) {
    throw BackupError(std::string(kRestoreAction) + ": güvenlik kopyası alınamadı, hiçbir şey değişmedi (" +
                      error.what() + ")");
  }
  try {
    commitWrite(kRestoreAction, [&](sqlite3* database) {
      if (mode == RestoreMode::Replace) {
        execute(database, "DELETE FROM records", kRestoreAction);
        execute(database, "DELETE FROM scenarios", kRestoreAction);
        // A merge keeps this computer's product values.
        restoreValues(database, backup);
      }
      restoreScenarios(database, backup, outcome);
      restoreRecords(database, backup, outcome, progress);
    });
  } catch (const std::exception& error) {
    throw BackupError(std::string(error.what()) +
                      ". Hiçbir değişiklik uygulanmadı; güvenlik kopyası: " + outcome.safetyCopy);
  }
  return outcome;
}

}  // namespace verimora

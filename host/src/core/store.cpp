#include "core/store.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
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
constexpr std::span<const std::string_view> kMigrations[] = {kCreateVersion1, kToVersion2};
static_assert(std::size(kMigrations) == Store::kSchemaVersion, "one migration step per schema version");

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
      return "SQLite hatası " + std::to_string(code);
  }
}

// A failed SQLite call; keeps the result code so opening can tell damage from other trouble.
class SqliteFailure : public StoreError {
 public:
  SqliteFailure(int code, const std::string& text) : StoreError(text), code_(code) {}
  int primaryCode() const { return code_ & 0xff; }

 private:
  int code_;
};

[[noreturn]] void fail(sqlite3* database, int code, std::string_view action) {
  std::string text = std::string(action) + ": " + describeResult(code);
  const int osError = database != nullptr ? sqlite3_system_errno(database) : 0;
  const int primary = code & 0xff;
  if (osError != 0 &&
      (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_PERM)) {
    text += " (" + systemErrorText(osError) + ")";
  }
  throw SqliteFailure(code, text);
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

std::size_t countCharacters(std::string_view utf8) {
  std::size_t count = 0;
  for (const unsigned char byte : utf8) count += (byte & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The compact JSON text of a value to store; refuses text that is not UTF-8 and values over the limit.
std::string storedJson(const nlohmann::json& value, std::string_view action) {
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception&) {
    throw StoreError(std::string(action) + ": değerdeki metin geçerli UTF-8 değil");
  }
  if (text.size() > Store::kMaxValueBytes) throw StoreError("Değer en fazla 16 MiB JSON metni olabilir");
  return text;
}

void checkKey(std::string_view key) {
  if (key.empty()) throw StoreError("Anahtar boş olamaz");
  if (countCharacters(key) > Store::kMaxKeyCharacters) {
    throw StoreError("Anahtar en fazla " + std::to_string(Store::kMaxKeyCharacters) + " karakter olabilir");
  }
}

void createFolder(const fs::path& folder) {
  if (folder.empty()) return;
  fs::path prefix;
  for (const auto& part : folder) {
    prefix /= part;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      throw StoreError("Veri klasörü oluşturulamadı: " + prefix.string() + ": " + systemErrorText(errno));
    }
  }
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    throw StoreError("Veri klasörü oluşturulamadı: " + folder.string() + ": " + systemErrorText(ENOTDIR));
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
  throw StoreError("Veritabanı açılamadı: " + path.string() + ": " + systemErrorText(errno));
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
      throw StoreError("Bozuk veritabanı kenara alınamadı: " + path.string() + ": " + systemErrorText(errno));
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
        throw StoreError("Bozuk veritabanının yan dosyası kenara alınamadı: " + companion.string() + ": " +
                         systemErrorText(errno));
      }
    }
    return target;
  }
  throw StoreError("Bozuk veritabanı kenara alınamadı: " + path.string() + ": boş ad bulunamadı");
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

// What probing an existing file found: a healthy connection, or why the file must be set aside.
struct Probe {
  SqliteHandle database;
  std::string damage;
};

// The damage SQLite's quick check finds in what `sql` checks; empty when that part is sound.
std::string quickCheckDamage(sqlite3* database, std::string_view sql) {
  Statement check(database, sql, "Veritabanı denetlenemedi");
  const std::string verdict = check.step() ? std::string(check.columnText(0)) : std::string();
  if (verdict == "ok") return {};
  return "Veritabanı bozuk: bütünlük denetiminden geçmedi (" + verdict + ").";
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

Probe probeExisting(const fs::path& path) {
  auto database = openConnection(path, SQLITE_OPEN_READWRITE, "Veritabanı açılamadı");
  // Until the file is known to be ours, closing must not checkpoint its WAL into it.
  sqlite3_db_config(database.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  try {
    const int version = userVersion(database.get());
    if (version < 0) {
      return {nullptr, "Veritabanının şema sürümü tanınmıyor (" + std::to_string(version) + ")."};
    }
    if (version > Store::kSchemaVersion) {
      return {nullptr, "Veritabanı bu programdan daha yeni bir Verimora PRO sürümüne ait (şema sürümü " +
                           std::to_string(version) + ", bu sürüm en çok " + std::to_string(Store::kSchemaVersion) +
                           "). Yeni sürümün verileri korunsun diye dosyaya dokunulmadan kenara alındı."};
    }
    // The values are what the page needs at once; the records are checked later, off the start.
    if (tableExists(database.get(), "kv")) {
      if (auto damage = quickCheckDamage(database.get(), "PRAGMA quick_check(kv)"); !damage.empty()) {
        return {nullptr, std::move(damage)};
      }
    }
  } catch (const SqliteFailure& failure) {
    auto damage = damageOf(failure);
    if (damage.empty()) throw;
    return {nullptr, std::move(damage)};
  }
  sqlite3_db_config(database.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {std::move(database), {}};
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
    if (version == Store::kSchemaVersion) return;
    if (version < 0 || version > Store::kSchemaVersion) {
      throw StoreError(std::string(action) + ": beklenmeyen şema sürümü " + std::to_string(version));
    }
    for (const auto sql : kMigrations[version]) execute(database, sql, action);
    // PRAGMA takes no bound parameters; the number comes from this program, never from data.
    execute(database, "PRAGMA user_version = " + std::to_string(version + 1), action);
    transaction.commit();
  }
}

}  // namespace

void SqliteCloser::operator()(sqlite3* database) const noexcept { sqlite3_close_v2(database); }

Store::Store(SqliteHandle database, std::filesystem::path path, OpenReport report, StoreOptions options)
    : database_(std::move(database)),
      path_(std::move(path)),
      report_(std::move(report)),
      options_(std::move(options)) {}

Store::~Store() = default;

Store::Opened Store::open(const std::filesystem::path& path, StoreOptions options) {
  createFolder(path.parent_path());
  OpenReport report;
  SqliteHandle database;
  if (entryExists(path)) {
    const auto companions = existingCompanions(path);
    auto probe = probeExisting(path);
    if (probe.database) {
      database = std::move(probe.database);
    } else {
      report = {
          .recovered = true, .setAsidePath = setAside(path, companions).string(), .reason = std::move(probe.damage)};
    }
  }
  if (!database) {
    database = openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "Veritabanı oluşturulamadı");
  }
  configure(database.get());
  migrate(database.get());
  auto store = std::unique_ptr<Store>(new Store(std::move(database), path, report, std::move(options)));
  return {std::move(store), std::move(report)};
}

OpenReport Store::openReport() const { return report_; }

sqlite3* Store::connection() const {
  if (!database_) {
    throw StoreError("Veritabanı kullanılamıyor: bozuk dosya kenara alındı ama yerine yenisi açılamadı");
  }
  return database_.get();
}

OpenReport Store::checkWholeFile() {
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
  } catch (const StoreError&) {
    values.clear();
    valuesRead = false;
  }
  // The file keeps exactly what it held: this session's writes stay in its WAL, which moves with it.
  sqlite3_db_config(database_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  database_.reset();
  fs::path aside;
  try {
    aside = setAside(path_, existingCompanions(path_));
  } catch (const StoreError&) {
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

void Store::commitWrite(std::string_view action, const std::function<void(sqlite3*)>& write) {
  WriteTransaction transaction(connection(), action);
  write(connection());
  if (options_.beforeCommit) options_.beforeCommit();
  transaction.commit();
}

std::optional<nlohmann::json> Store::get(std::string_view key) const {
  checkKey(key);
  constexpr std::string_view action = "Değer okunamadı";
  Statement select(connection(), "SELECT value FROM kv WHERE key = ?1", action);
  select.bindText(1, key);
  if (!select.step()) return std::nullopt;
  try {
    return nlohmann::json::parse(select.columnText(0));
  } catch (const nlohmann::json::exception&) {
    throw StoreError(std::string(action) + ": kayıtlı değer bozuk");
  }
}

void Store::put(std::string_view key, const nlohmann::json& value) {
  checkKey(key);
  constexpr std::string_view action = "Değer kaydedilemedi";
  const std::string text = storedJson(value, action);
  commitWrite(action, [&](sqlite3* database) {
    Statement upsert(database,
                     "INSERT INTO kv (key, value, updated_at) VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
                     action);
    upsert.bindText(1, key);
    upsert.bindText(2, text);
    upsert.step();
  });
}

bool Store::remove(std::string_view key) {
  checkKey(key);
  return deleteRow("DELETE FROM kv WHERE key = ?1", key, "Değer silinemedi");
}

bool Store::deleteRow(std::string_view sql, std::string_view value, std::string_view action) {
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
    return nlohmann::json::parse(row.columnText(column));
  } catch (const nlohmann::json::exception&) {
    throw StoreError(std::string(action) + ": " + record.date + " tarihli kayıt bozuk");
  }
}

// Reads the columns of kListedColumns, in that order. The summary is checked to be JSON, not parsed.
ListedRecord listedFromRow(const Statement& row, std::string_view action) {
  ListedRecord record{std::string(row.columnText(0)), std::string(row.columnText(1)), std::string(row.columnText(2)),
                      std::string(row.columnText(3)), std::string(row.columnText(4))};
  if (!nlohmann::json::accept(record.summaryJson)) {
    throw StoreError(std::string(action) + ": " + record.date + " tarihli kayıt bozuk");
  }
  return record;
}

// Reads the columns of kStoredColumns, in that order.
StoredRecord storedFromRow(const Statement& row, std::string_view action) {
  StoredRecord record{listedFromRow(row, action), nullptr};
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

StoredRecord Store::addRecord(std::string_view id, std::string_view date, std::string_view shift,
                              const nlohmann::json& summary, const nlohmann::json& payload) {
  constexpr std::string_view action = "Kayıt saklanamadı";
  const std::string summaryText = storedJson(summary, action);
  const std::string payloadText = storedJson(payload, action);
  commitWrite(action, [&](sqlite3* database) {
    Statement taken(database, "SELECT 1 FROM records WHERE id = ?1", action);
    taken.bindText(1, id);
    if (taken.step()) throw StoreError(std::string(action) + ": bu kimlikle bir kayıt zaten var");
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
  if (!added) throw StoreError(std::string(action) + ": kayıt yazıldıktan sonra okunamadı");
  return std::move(*added);
}

std::optional<StoredRecord> Store::findRecord(std::string_view id) const {
  return selectRecord(connection(), id, "Kayıt okunamadı");
}

std::vector<ListedRecord> Store::recordsBetween(std::string_view from, std::string_view to) const {
  constexpr std::string_view action = "Kayıtlar okunamadı";
  // rowid follows the order of saving; created_at alone can tie within a millisecond.
  Statement select(connection(),
                   "SELECT " + std::string(kListedColumns) +
                       " FROM records WHERE date BETWEEN ?1 AND ?2 ORDER BY date, created_at, rowid",
                   action);
  select.bindText(1, from);
  select.bindText(2, to);
  std::vector<ListedRecord> found;
  while (select.step()) found.push_back(listedFromRow(select, action));
  return found;
}

std::vector<int> Store::recordYears() const {
  // Only the date index is read, never the rows.
  Statement select(connection(),
                   "SELECT DISTINCT CAST(substr(date, 1, 4) AS INTEGER) AS year FROM records ORDER BY year",
                   "Kayıt yılları okunamadı");
  std::vector<int> years;
  while (select.step()) years.push_back(static_cast<int>(select.columnInteger(0)));
  return years;
}

std::optional<StoredRecord> Store::correctRecordPurchase(std::string_view id, const nlohmann::json& correction,
                                                         const nlohmann::json& summary) {
  constexpr std::string_view action = "Kayıt düzeltilemedi";
  const std::string summaryText = storedJson(summary, action);
  std::optional<StoredRecord> corrected;
  commitWrite(action, [&](sqlite3* database) {
    // Read inside the write transaction so no other writer slips in between.
    corrected = selectRecord(database, id, action);
    if (!corrected) return;
    auto& payload = corrected->payload;
    if (!payload.is_object()) throw StoreError(std::string(action) + ": kayıt içeriği bir nesne değil");
    auto corrections = payload.find("corrections");
    if (corrections == payload.end()) corrections = payload.emplace("corrections", nlohmann::json::array()).first;
    if (!corrections->is_array()) {
      throw StoreError(std::string(action) + ": kayıttaki düzeltmeler (\"corrections\") bir dizi değil");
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

bool Store::removeRecord(std::string_view id) {
  return deleteRow("DELETE FROM records WHERE id = ?1", id, "Kayıt silinemedi");
}

}  // namespace verimora

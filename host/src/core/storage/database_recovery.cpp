#include "storage/database_parts.hpp"

// Opening a file that may be damaged, foreign, half written or beside a log that is not its own: what is
// unusable is set aside, never deleted, and a full disk opens the data for reading as it is.

#include "platform/file_system.hpp"
#include "storage/safety_copy.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <system_error>

namespace verimora::database_parts {

namespace fs = std::filesystem;

constexpr int kMaxSetAsideAttempts = 1000;

// The companions SQLite keeps beside a database; they belong to it and move with it.
constexpr std::string_view kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  fs::path result = path;
  result += std::string(suffix);
  return result;
}

std::string localTimestamp() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = platform::localTime(now);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Whether anything, even a dangling link, sits at `path`.
bool entryExists(const fs::path& path) {
  std::error_code error;
  const auto status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return false;
  if (error) throw DatabaseError("Veritabanı açılamadı: " + platform::utf8Path(path) + ": " + error.message());
  return true;
}

// Removes a file our own look made; one that cannot be removed is left for the next start.
void removeQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

bool anyExists(const fs::path& path) {
  if (entryExists(path)) return true;
  for (const auto suffix : kCompanionSuffixes) {
    if (entryExists(withSuffix(path, suffix))) return true;
  }
  return false;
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
  const std::string base = platform::utf8Path(path.filename()) + ".damaged-" + localTimestamp();
  for (int attempt = 1; attempt <= kMaxSetAsideAttempts; ++attempt) {
    const fs::path target = path.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
    if (anyExists(target)) continue;
    if (!platform::renameWithoutReplacing(path, target)) {
      if (errno == EEXIST) continue;
      throw DatabaseError("Bozuk veritabanı kenara alınamadı: " + platform::utf8Path(path) + ": " +
                          systemErrorText(errno));
    }
    for (const auto suffix : kCompanionSuffixes) {
      const fs::path companion = withSuffix(path, suffix);
      if (std::find(companions.begin(), companions.end(), suffix) == companions.end()) {
        // Made by our own look at the file just now: empty of user data.
        removeQuietly(companion);
        continue;
      }
      // A stale journal left beside the fresh database would be replayed into it.
      if (!platform::renameWithoutReplacing(companion, withSuffix(target, suffix))) {
        throw DatabaseError("Bozuk veritabanının yan dosyası kenara alınamadı: " + platform::utf8Path(companion) +
                            ": " + systemErrorText(errno));
      }
    }
    return target;
  }
  throw DatabaseError("Bozuk veritabanı kenara alınamadı: " + platform::utf8Path(path) + ": boş ad bulunamadı");
}

// A leftover log file moved to a free "<its name>.<kind>-<time>[-N]" beside it; never replaces anything.
fs::path setAsideLeftover(const fs::path& file, std::string_view kind) {
  const std::string base = platform::utf8Path(file.filename()) + "." + std::string(kind) + "-" + localTimestamp();
  for (int attempt = 1; attempt <= kMaxSetAsideAttempts; ++attempt) {
    const fs::path target = file.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
    if (platform::renameWithoutReplacing(file, target)) {
      std::cerr << "verimora: " << platform::utf8Path(file) << " kenara alındı: " << platform::utf8Path(target) << '\n';
      return target;
    }
    if (errno != EEXIST) break;
  }
  throw DatabaseError("Veritabanının yanındaki dosya kenara alınamadı: " + platform::utf8Path(file) + ": " +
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
      removeQuietly(companion);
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
    // One a stop cut short may lie there: removed first, since MinGW's copy_file refuses to overwrite
    // ("File exists") even when asked to.
    std::error_code error;
    fs::remove(copy_, error);
    fs::copy_file(path_, copy_, error);
    if (error) {
      // A copy cut short, by a full disk above all, would only take the room that is missing.
      std::error_code ignored;
      fs::remove(copy_, ignored);
      throw FileFailure("Veritabanının açılmadan önceki kopyası alınamadı: " + platform::utf8Path(copy_) + ": " +
                            systemErrorText(error.value()),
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
    if (!platform::replaceFile(copy_, path_)) {
      throw DatabaseError("Veritabanı açılmadan önceki haline döndürülemedi: " + platform::utf8Path(path_) + ": " +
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
      std::cerr << "verimora: " << platform::utf8Path(path) << ": şema sürüm " << version << " ile uyuşmuyor\n";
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
    const std::string action = "Veritabanına yazılamıyor: " + platform::utf8Path(path);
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
    if (std::find(before.begin(), before.end(), suffix) == before.end()) removeQuietly(withSuffix(path, suffix));
  }
}

constexpr std::string_view kLogFiles[] = {"-wal", "-shm"};

// Whether another process has the database open: SQLite's connections hold a read lock on the
// "DMS" byte of the -shm file while they use it. Their log is live and theirs, never a leftover.
bool inUseElsewhere(const fs::path& path) { return platform::sqliteSharedMemoryInUse(withSuffix(path, "-shm")); }

// Opens the existing database at `path` when it is this program's and usable; otherwise sets it aside
// and returns no connection. A log beside it is replayed only when it can belong to it. `report` tells
// what was set aside.
SqliteHandle openExisting(const fs::path& path, OpenReport& report) {
  const auto fit = inUseElsewhere(path) ? LogFit::Nothing : logFit(path);
  if (fit == LogFit::Unrelated) {
    const fs::path logAside = setAsideCompanions(path, kLogFiles, existingCompanions(path), "unrelated");
    report = {.recovered = true,
              .setAsidePath = platform::utf8Path(logAside),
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
  std::cerr << "verimora: " << platform::utf8Path(path) << ": " << probe.damage << '\n';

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
                  .setAsidePath = platform::utf8Path(logAside),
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
  std::cerr << "verimora: " << platform::utf8Path(path) << " olduğu gibi de açılamadı: " << refusal << '\n';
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

}  // namespace verimora::database_parts

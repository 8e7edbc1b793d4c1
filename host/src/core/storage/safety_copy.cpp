/*
 * Writes a dated copy of an open SQLite database next to it and thins out the older ones. The copy
 * is built under a hidden unfinished name, flushed, reopened and checked, then renamed, so a crash
 * midway leaves a file the cleanup recognises and not a half-written safety copy. Names tie the
 * steps together: the stamp sorts by time, and the same shape test decides what counts toward the
 * number kept.
 */
#include "storage/safety_copy.hpp"

#include "platform/file_system.hpp"
#include "storage/database.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <system_error>

namespace verimora {

namespace {

constexpr std::string_view kPrefix = "verimora-safety-";
constexpr std::string_view kSuffix = ".db";
// A copy being written: hidden, and never of a safety copy's shape, so it neither counts toward
// those kept nor is taken for one.
constexpr std::string_view kUnfinishedPrefix = ".verimora-safety-";
constexpr std::string_view kUnfinishedSuffix = ".db.partial";
// yyyymmdd-hhmmss-mmm
constexpr std::string_view kStampShape = "########-######-###";

// Comparing the length first (16 + 19 + 3 = 38) keeps every later substr and index within the
// name.
bool isSafetyCopyName(std::string_view name) {
  if (name.size() != kPrefix.size() + kStampShape.size() + kSuffix.size()) return false;
  if (name.substr(0, kPrefix.size()) != kPrefix || name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  const auto stamp = name.substr(kPrefix.size(), kStampShape.size());
  for (std::size_t i = 0; i < kStampShape.size(); ++i) {
    // The cast matters for names with non-ASCII bytes: a negative char passed to isdigit is
    // undefined behaviour.
    const bool digit = std::isdigit(static_cast<unsigned char>(stamp[i])) != 0;
    if (kStampShape[i] == '#' ? !digit : stamp[i] != kStampShape[i]) return false;
  }
  return true;
}

// The strict comparison demands at least one character between prefix and suffix, so the two can
// never overlap.
bool isUnfinishedName(std::string_view name) {
  return name.size() > kUnfinishedPrefix.size() + kUnfinishedSuffix.size() &&
         name.substr(0, kUnfinishedPrefix.size()) == kUnfinishedPrefix &&
         name.substr(name.size() - kUnfinishedSuffix.size()) == kUnfinishedSuffix;
}

}  // namespace

// Returns an empty text for a sound copy, otherwise the reason. quick_check(1) stops at the first
// problem and yields the single row "ok" when there is none.
std::string safetyCopyDamage(const std::filesystem::path& path) {
  sqlite3* copy = nullptr;
  std::string damage;
  if (sqlite3_open_v2(platform::utf8Path(path).c_str(), &copy, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    damage = copy != nullptr ? sqlite3_errmsg(copy) : "açılamadı";
  } else {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(copy, "PRAGMA quick_check(1)", -1, &check, nullptr) != SQLITE_OK ||
        sqlite3_step(check) != SQLITE_ROW) {
      damage = sqlite3_errmsg(copy);
    } else if (const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
               result == nullptr || std::string_view(result) != "ok") {
      // Copied into a string here because the column text belongs to the statement finalized
      // below.
      damage = result != nullptr ? result : "denetlenemedi";
    }
    sqlite3_finalize(check);
  }
  // Runs after a failed open too, since SQLite usually hands back a handle even then; a null one
  // is ignored.
  sqlite3_close_v2(copy);
  return damage;
}

// A matching file may be a copy still being written, so this must not run alongside
// writeSafetyCopy in the same folder.
void removeUnfinishedSafetyCopies(const DataFolderLock& heldFolder) {
  std::error_code listing;
  for (const auto& entry : std::filesystem::directory_iterator(heldFolder.folder(), listing)) {
    if (!isUnfinishedName(platform::utf8Path(entry.path().filename()))) continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
}

// UTC and zero-padded fields make name order equal time order, with no repeated hour when clocks
// change: 07:08:09.042 gives a name ending in 070809-042.db.
std::string safetyCopyName(std::chrono::system_clock::time_point when) {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const std::tm utc = platform::utcTime(seconds);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%03d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(milliseconds));
  return std::string(kPrefix) + stamp + std::string(kSuffix);
}

// Foreign names are dropped and duplicates counted once. With five copies and keep 3, the sorted
// list is cut to its first two, the oldest.
std::vector<std::string> safetyCopiesToRemove(const std::vector<std::string>& names, std::size_t keep) {
  std::vector<std::string> copies;
  std::copy_if(names.begin(), names.end(), std::back_inserter(copies),
               [](const std::string& name) { return isSafetyCopyName(name); });
  std::sort(copies.begin(), copies.end());
  copies.erase(std::unique(copies.begin(), copies.end()), copies.end());
  // Also keeps the unsigned subtraction below from wrapping around.
  if (copies.size() <= keep) return {};
  copies.resize(copies.size() - keep);
  return copies;
}

// VACUUM cannot run inside a transaction, so the connection must have none open. Throws
// DatabaseError on failure.
std::filesystem::path writeSafetyCopy(sqlite3* database, const std::filesystem::path& databasePath,
                                      std::chrono::system_clock::time_point when) {
  const auto folder = databasePath.parent_path();
  // Two copies within one millisecond take the next free name rather than overwrite.
  auto target = folder / safetyCopyName(when);
  for (int step = 1; std::filesystem::exists(target) && step < 1000; ++step) {
    target = folder / safetyCopyName(when + std::chrono::milliseconds(step));
  }
  // Written and checked under a name of its own; only a whole copy takes the final name.
  const auto unfinished = folder / (std::string(kUnfinishedPrefix) +
                                    platform::utf8Path(target.filename()).substr(kPrefix.size(), kStampShape.size()) +
                                    std::string(kUnfinishedSuffix));
  auto fail = [&](const std::string& reason) {
    std::error_code ignored;
    std::filesystem::remove(unfinished, ignored);
    throw DatabaseError("Güvenlik kopyası oluşturulamadı: " + platform::utf8Path(target) + ": " + reason);
  };
  {
    std::error_code ignored;
    std::filesystem::remove(unfinished, ignored);  // VACUUM INTO writes only into a file that is not there
  }
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(database, "VACUUM INTO ?1", -1, &statement, nullptr);
  if (code == SQLITE_OK) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, as the temporary path string is gone after
    // this line.
    sqlite3_bind_text(statement, 1, platform::utf8Path(unfinished).c_str(), -1, SQLITE_TRANSIENT);
    code = sqlite3_step(statement);
  }
  const std::string reason = sqlite3_errmsg(database);
  sqlite3_finalize(statement);
  // A failed prepare leaves its own code here, so this one test covers both prepare and step.
  if (code != SQLITE_DONE) fail(reason);
  // Flushed before the rename, so the final name does not appear ahead of the data it stands for.
  if (!platform::flushFile(unfinished)) fail("diske yazılamadı: " + platform::systemErrorText(errno));
  if (const auto damage = safetyCopyDamage(unfinished); !damage.empty()) fail("yazılan kopya açılamadı: " + damage);
  if (!platform::replaceFile(unfinished, target)) fail("yerine konamadı: " + platform::systemErrorText(errno));
  // The rename is an entry in the folder and needs its own flush. The unfinished name is gone by
  // now, so the target itself is removed, after errno is saved.
  if (!platform::flushFolder(folder)) {
    const std::string why = platform::systemErrorText(errno);
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    throw DatabaseError("Güvenlik kopyası diske yazılamadı: " + platform::utf8Path(target) + ": " + why);
  }

  // Older copies go only once the new one is in place, so a failed write costs none of them.
  std::vector<std::string> names;
  std::error_code listing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, listing)) {
    names.push_back(platform::utf8Path(entry.path().filename()));
  }
  for (const auto& name : safetyCopiesToRemove(names, kSafetyCopiesKept)) {
    std::error_code ignored;
    std::filesystem::remove(folder / name, ignored);
  }
  return target;
}

}  // namespace verimora

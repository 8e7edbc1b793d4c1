/*
 * Claims a data folder for one process by holding an exclusive lock on a file inside it, and tells
 * who the holder is. tryAcquire hands the lock call a line with program name and process id;
 * holderOf reads that form back and describeHolder words it. A DataFolderLock owns its lock,
 * passes it on when moved and releases it when destroyed. dataFolderKey stands apart and turns a
 * folder's path into a short fixed-length name.
 */
#include "storage/data_folder_lock.hpp"

#include "storage/private_folder.hpp"

#include "platform/file_system.hpp"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <utility>

namespace verimora {

namespace fs = std::filesystem;

// Returns nothing only when the lock is held elsewhere; other failures throw DataFolderLockError.
std::optional<DataFolderLock> DataFolderLock::tryAcquire(const fs::path& folder, std::string_view program) {
  if (const auto failure = createPrivateFolder(folder); !failure.empty()) throw DataFolderLockError(failure);
  const fs::path file = folder / kFileName;
  // `program` should contain no space, because holderOf splits at the first one: "my app 12" would
  // leave "app 12" as the process id and be unreadable.
  const std::string holderText = std::string(program) + " " + std::to_string(platform::currentProcessId()) + "\n";
  platform::LockFile lock = platform::kNoLockFile;
  switch (platform::lockFileExclusively(file, holderText, lock)) {
    case platform::LockOutcome::Taken:
      return DataFolderLock(lock, folder);
    case platform::LockOutcome::HeldElsewhere:
      return std::nullopt;
    case platform::LockOutcome::NotARegularFile:
      throw DataFolderLockError("Veri klasörünün kilit dosyası sıradan bir dosya değil: " + platform::utf8Path(file));
    // Leaves the switch for the throw below it.
    case platform::LockOutcome::OpenFailed:
      break;
    case platform::LockOutcome::LockFailed:
      throw DataFolderLockError("Veri klasörü kilitlenemedi: " + platform::utf8Path(file) + ": " +
                                platform::systemErrorText(errno));
  }
  throw DataFolderLockError("Veri klasörünün kilit dosyası açılamadı: " + platform::utf8Path(file) + ": " +
                            platform::systemErrorText(errno));
}

std::optional<DataFolderHolder> DataFolderLock::holderOf(const fs::path& folder) {
  // The line has to end within these 128 bytes, otherwise no newline is found and no holder is
  // reported.
  const auto read = platform::readFileStart(folder / kFileName, 128);
  if (!read || read->empty()) return std::nullopt;
  const std::string_view text(*read);
  const auto space = text.find(' ');
  const auto end = text.find('\n');
  if (space == std::string_view::npos || end == std::string_view::npos || space == 0 || end < space) {
    return std::nullopt;
  }
  // For "host 4120\n" the space is at 4 and the newline at 9, so the digits are the 4 characters
  // from position 5.
  DataFolderHolder holder{std::string(text.substr(0, space)), 0};
  const auto digits = text.substr(space + 1, end - space - 1);
  const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), holder.pid);
  // from_chars stops at the first character that does not fit, so "41x" is caught by the end
  // comparison; an empty or too large number is caught by the error code.
  if (error != std::errc() || rest != digits.data() + digits.size() || holder.pid <= 0) return std::nullopt;
  return holder;
}

DataFolderLock::DataFolderLock(platform::LockFile lock, fs::path folder) : lock_(lock), folder_(std::move(folder)) {}

// The source is left with kNoLockFile, so that its destructor does not release the lock this
// object now owns.
DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : lock_(std::exchange(other.lock_, platform::kNoLockFile)), folder_(std::move(other.folder_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  // Without this test, assigning an object to itself would release the lock it is meant to keep.
  if (this != &other) {
    platform::releaseLockFile(lock_);
    lock_ = std::exchange(other.lock_, platform::kNoLockFile);
    folder_ = std::move(other.folder_);
  }
  return *this;
}

// The file stays: removing it could let a newcomer lock a fresh file while an older holder still
// holds the removed one.
DataFolderLock::~DataFolderLock() { platform::releaseLockFile(lock_); }

std::string dataFolderKey(const fs::path& folder) {
  std::error_code error;
  // Resolves links and relative parts so that different spellings of one folder share a key; the
  // weak form also accepts a folder that does not exist yet.
  fs::path resolved = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) resolved = folder.lexically_normal();
  // FNV-1a: the same on every build and every run, which std::hash does not promise.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Hashed as UTF-8, so the key of a folder is the same whatever form the system keeps its path in.
  for (const unsigned char byte : platform::utf8Path(resolved)) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key(16, '0');
  // Fills from the right, four bits a digit, so 64 bits give exactly 16 digits and leading zeros
  // stay: 0x1a ends in "001a".
  for (int i = 15; i >= 0; --i, hash >>= 4) key[static_cast<std::size_t>(i)] = kDigits[hash & 0xf];
  return key;
}

std::string describeHolder(const DataFolderHolder& holder) {
  return holder.program + ", süreç " + std::to_string(holder.pid);
}

}  // namespace verimora

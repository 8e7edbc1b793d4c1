#pragma once

// One program at a time on a data folder: the desktop program and the page server each take the
// folder's lock before they open its database, and a second start can tell who holds it. The lock
// ends with its holder, however that ends.

#include "platform/file_system.hpp"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace verimora {

// The data folder or its lock file cannot be made or locked; the text says why, in Turkish.
class DataFolderLockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program that holds a data folder, as it wrote itself into the lock file.
struct DataFolderHolder {
  std::string program;  // e.g. "verimora-pro" or "verimora-serve"
  pid_t pid = 0;
};

// One program per data folder: an exclusive lock (flock, LockFileEx on Windows) on a file in the folder, held for the
// life of this object. The kernel releases it on any end of the process, kill -9 included, so a
// lock never outlives its holder; nothing is left to clean up by hand.
class DataFolderLock {
 public:
  // The lock file inside the data folder; it stays there between runs.
  static constexpr std::string_view kFileName = "verimora.lock";

  // Takes the lock without waiting, creating the folder (mode 0700, as the database does) and the
  // lock file when missing, and records `program` and this process id in the file. Returns nothing
  // when another holder has the folder, in this process or any other. Throws DataFolderLockError
  // when the folder or the lock file cannot be made, opened or locked.
  static std::optional<DataFolderLock> tryAcquire(const std::filesystem::path& folder, std::string_view program);

  // Who holds `folder` now, as the holder recorded it; nothing when it cannot be told (nobody
  // holds it, or the holder has not written itself in yet).
  static std::optional<DataFolderHolder> holderOf(const std::filesystem::path& folder);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

  const std::filesystem::path& folder() const { return folder_; }

 private:
  DataFolderLock(platform::LockFile lock, std::filesystem::path folder);

  platform::LockFile lock_ = platform::kNoLockFile;
  std::filesystem::path folder_;
};

// A short, stable name for `folder` (16 hex digits of a hash of its absolute, symlink-free path),
// for things that belong to the folder's holder but live elsewhere, such as a socket whose path
// must stay short.
std::string dataFolderKey(const std::filesystem::path& folder);

// "verimora-serve, süreç 1234": the holder as a message names it.
std::string describeHolder(const DataFolderHolder& holder);

}  // namespace verimora

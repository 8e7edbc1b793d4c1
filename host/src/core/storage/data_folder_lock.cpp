#include "storage/data_folder_lock.hpp"

#include "storage/private_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

namespace verimora {

namespace fs = std::filesystem;

namespace {

std::string systemErrorText(int code) { return std::system_category().message(code); }

// A short write is harmless: the text only serves messages, the lock itself is the flock.
void recordHolder(int fd, std::string_view program) {
  const std::string text = std::string(program) + " " + std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0) return;
  [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
}

}  // namespace

std::optional<DataFolderLock> DataFolderLock::tryAcquire(const fs::path& folder, std::string_view program) {
  if (const auto failure = createPrivateFolder(folder); !failure.empty()) throw DataFolderLockError(failure);
  const fs::path file = folder / kFileName;
  // Not followed through a link, and closed in every program this one starts: a child that kept the
  // descriptor would keep the folder locked after this process ended.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    throw DataFolderLockError("Veri klasörünün kilit dosyası açılamadı: " + file.string() + ": " +
                              systemErrorText(errno));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw DataFolderLockError("Veri klasörünün kilit dosyası sıradan bir dosya değil: " + file.string());
  }
  int status = 0;
  do {
    status = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  if (status != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::nullopt;
    throw DataFolderLockError("Veri klasörü kilitlenemedi: " + file.string() + ": " + systemErrorText(error));
  }
  recordHolder(fd, program);
  return DataFolderLock(fd, folder);
}

std::optional<DataFolderHolder> DataFolderLock::holderOf(const fs::path& folder) {
  const int fd = ::open((folder / kFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  char buffer[128];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  const std::string_view text(buffer, static_cast<std::size_t>(got));
  const auto space = text.find(' ');
  const auto end = text.find('\n');
  if (space == std::string_view::npos || end == std::string_view::npos || space == 0 || end < space) {
    return std::nullopt;
  }
  DataFolderHolder holder{std::string(text.substr(0, space)), 0};
  const auto digits = text.substr(space + 1, end - space - 1);
  const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), holder.pid);
  if (error != std::errc() || rest != digits.data() + digits.size() || holder.pid <= 0) return std::nullopt;
  return holder;
}

DataFolderLock::DataFolderLock(int fd, fs::path folder) : fd_(fd), folder_(std::move(folder)) {}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), folder_(std::move(other.folder_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    folder_ = std::move(other.folder_);
  }
  return *this;
}

// The file stays: removing it could let a newcomer lock a fresh file while an older holder still
// holds the removed one.
DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string dataFolderKey(const fs::path& folder) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) resolved = folder.lexically_normal();
  // FNV-1a: the same on every build and every run, which std::hash does not promise.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char byte : resolved.native()) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) key[static_cast<std::size_t>(i)] = kDigits[hash & 0xf];
  return key;
}

std::string describeHolder(const DataFolderHolder& holder) {
  return holder.program + ", süreç " + std::to_string(holder.pid);
}

}  // namespace verimora

/*
 * Gives the program its file operations through POSIX and Linux calls: durable writes, renames,
 * locks, permission checks and the user's folders. Most failures come back as false or an enum
 * value with the cause in errno, so clean-up that could change errno is wrapped by saving it
 * first. writeFileAtomically reports the failed step and its error through its out parameter
 * instead. A lock from lockFileExclusively lasts as long as its descriptor, which the caller later
 * hands to releaseLockFile.
 */
#include "platform/file_system.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace verimora::platform {

namespace fs = std::filesystem;

namespace {

bool flushDescriptorOf(const fs::path& path, int flags) {
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool flushed = ::fsync(descriptor) == 0;
  // close may overwrite errno, so the error of fsync is kept and put back for the caller.
  const int error = errno;
  ::close(descriptor);
  errno = error;
  return flushed;
}

// An unset and an empty HOME both give an empty path; callers test for it, or they would build a
// relative path such as .local/share.
fs::path homeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? fs::path(home) : fs::path();
}

}  // namespace

std::string utf8Path(const fs::path& path) { return path.string(); }

fs::path pathFromUtf8(std::string_view text) { return fs::path(std::string(text)); }

std::string systemErrorText(int code) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  return ::strerror_r(code, buffer, sizeof buffer);
}

bool createUserFolder(const fs::path& folder) { return ::mkdir(folder.c_str(), 0700) == 0; }

bool isNoRoomError(int code) { return code == ENOSPC || code == EDQUOT; }

std::tm localTime(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  return local;
}

std::tm utcTime(std::time_t when) {
  std::tm utc{};
  ::gmtime_r(&when, &utc);
  return utc;
}

bool flushFile(const fs::path& file) { return flushDescriptorOf(file, O_RDONLY); }

bool flushFolder(const fs::path& folder) { return flushDescriptorOf(folder, O_RDONLY | O_DIRECTORY); }

bool replaceFile(const fs::path& from, const fs::path& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL means the file system lacks the flag, ENOSYS that the kernel lacks the call. Any other
  // error, such as EEXIST, is the real answer and goes to the caller.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot refuse to replace; the callers checked the name just before.
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link at the target also counts as a name
  // already taken.
  if (::lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool writeFileAtomically(const fs::path& path, std::string_view text, AtomicWriteFailure& failure) {
  using Step = AtomicWriteFailure::Step;
  // The temporary file sits in the target's own folder because rename cannot cross file systems:
  // a/b.txt gives the template a/.b.txt.XXXXXX.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string name = ".";
  name += path.filename().string();
  name += ".XXXXXX";
  std::string temporary = (folder / name).string();
  // mkstemp writes the name it chose into temporary, which the later rename and unlink rely on. It
  // creates the file with mode 0600, hence the fchmod below.
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    failure = {Step::Create, errno};
    return false;
  }
  ::fchmod(descriptor, 0644);
  auto fail = [&](Step step, int error) {
    ::close(descriptor);
    ::unlink(temporary.c_str());
    failure = {step, error};
    return false;
  };
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    // A count of zero sets no errno, so it is reported as a full disk instead of looping for ever.
    if (count <= 0) return fail(Step::Write, count < 0 ? errno : ENOSPC);
    written += static_cast<std::size_t>(count);
  }
  // Synced before the rename; otherwise a crash could leave the target's name on a file whose data
  // never reached the disk.
  if (::fsync(descriptor) != 0) return fail(Step::Flush, errno);
  // Does not go through fail, which would close the descriptor a second time, when its number may
  // already belong to another thread's file.
  if (::close(descriptor) != 0) {
    failure = {Step::Close, errno};
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    failure = {Step::Replace, errno};
    ::unlink(temporary.c_str());
    return false;
  }
  // The new content is already in place, so a folder that cannot be flushed does not turn the
  // write into a failure.
  flushFolder(folder);
  return true;
}

// F_GETLK takes no lock, it only reports one that would conflict; asking for a write lock makes
// shared holders show up too. Locks of this same process are not reported, and closing any
// descriptor of a file drops the process's own POSIX locks on it, so call this only while this
// process does not have the database open.
bool sqliteSharedMemoryInUse(const fs::path& shmFile) {
  constexpr off_t kDmsByte = 128;
  const int fd = ::open(shmFile.c_str(), O_RDONLY | O_CLOEXEC);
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

LockOutcome lockFileExclusively(const fs::path& file, std::string_view holderText, LockFile& lock) {
  // Closed in every program this one starts: a child that kept the descriptor would keep the lock
  // after this process ended.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return LockOutcome::OpenFailed;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return LockOutcome::NotARegularFile;
  }
  int status = 0;
  // LOCK_NB answers at once with EWOULDBLOCK when the lock is held. flock belongs to the open
  // file, not the process, so a second call within this process is refused too.
  do {
    status = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  if (status != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return error == EWOULDBLOCK ? LockOutcome::HeldElsewhere : LockOutcome::LockFailed;
  }
  // A short write is harmless: the text only serves messages, the lock itself is the flock.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, holderText.data(), holderText.size(), 0);
  }
  lock = fd;
  return LockOutcome::Taken;
}

void releaseLockFile(LockFile lock) {
  if (lock != kNoLockFile) ::close(static_cast<int>(lock));
}

// Makes one read of at most limit bytes. An empty file gives an empty string, while nullopt means
// that opening or reading failed, as it does for a folder.
std::optional<std::string> readFileStart(const fs::path& file, std::size_t limit) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string text(limit, '\0');
  const ssize_t got = ::read(fd, text.data(), limit);
  ::close(fd);
  if (got < 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

long currentProcessId() { return static_cast<long>(::getpid()); }

// The mask 077 covers all permissions of group and others: 0600 passes, 0640 leaves 040 and gives
// OpenToOthers. stat follows links, so the target's owner and mode count.
PrivateFile checkPrivateFile(const fs::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return PrivateFile::Unreadable;
  if (status.st_uid != ::getuid() || (status.st_mode & 077) != 0) return PrivateFile::OpenToOthers;
  return PrivateFile::Private;
}

fs::path userDataFolder() {
  // The XDG specification has relative values ignored; the test for a leading slash rejects an
  // empty value as well.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') return data;
  const fs::path home = homeFolder();
  return home.empty() ? home : home / ".local" / "share";
}

fs::path documentsFolder() {
  const fs::path home = homeFolder();
  return home.empty() ? home : home / "Documents";
}

}  // namespace verimora::platform

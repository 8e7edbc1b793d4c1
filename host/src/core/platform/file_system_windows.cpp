/*
 * Carries out the file operations with Win32 calls and translates most of their error codes into
 * errno values, so callers can handle failures as they do on POSIX. FileHandle closes its handle
 * on every return path, and the error code is read before that happens. Atomic writes go through a
 * temporary file that replaceFile moves over the target. A lock is a locked byte range tied to an
 * open handle, which leaves FileHandle's care once the lock is taken and belongs to the caller
 * until releaseLockFile.
 */
#include "platform/file_system.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace verimora::platform {

namespace fs = std::filesystem;

namespace {

// Several Win32 codes share one errno value: a file in use by another program (sharing violation)
// becomes EACCES just like a denied access. Codes not listed become EIO.
int errnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}

// Must come before any other Win32 call that could replace the last error. In a return statement
// it runs before the local FileHandle is destroyed, so closing cannot disturb the code.
bool failWithLastError() {
  errno = errnoOf(::GetLastError());
  return false;
}

// Owns a handle from CreateFileW.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Gives up ownership without closing, so that the destructor leaves the handle open for its new
  // owner.
  void release() { handle_ = INVALID_HANDLE_VALUE; }
  // Closes now, for the callers that must know whether closing worked.
  bool close() {
    // The handle is marked invalid even if closing failed, so the destructor does not close it
    // again. Call this only on a valid handle.
    const bool closed = ::CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Sharing read, write and delete keeps this handle from blocking others that open, rename or
// delete the file meanwhile. FileHandle cannot be copied or moved; returning it works because
// C++17 builds the result directly in the caller's variable.
FileHandle openShared(const fs::path& path, DWORD access, DWORD disposition) {
  return FileHandle(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

fs::path folderFromEnvironment(const wchar_t* name) {
  // Without a buffer the call returns the size with the terminating null, and the second call
  // returns the length without it: for C:\Data 8, then 7.
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
  // A length that does not fit means the variable grew between the two calls; it is treated as
  // unset.
  if (length == 0 || length >= size) return {};
  value.resize(length);
  return fs::path(value);
}

}  // namespace

std::string utf8Path(const fs::path& path) {
  // u8string gives UTF-8, where string() would convert to the active code page and could lose
  // characters.
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path pathFromUtf8(std::string_view text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string systemErrorText(int code) { return std::strerror(code); }

bool createUserFolder(const fs::path& folder) {
  if (::CreateDirectoryW(folder.c_str(), nullptr) == 0) return failWithLastError();
  return true;
}

// Windows reports a full disk and a full quota alike; both reach errno as ENOSPC.
bool isNoRoomError(int code) { return code == ENOSPC; }

std::tm localTime(std::time_t when) {
  std::tm local{};
  ::localtime_s(&local, &when);
  return local;
}

std::tm utcTime(std::time_t when) {
  std::tm utc{};
  ::gmtime_s(&utc, &when);
  return utc;
}

bool flushFile(const fs::path& file) {
  // FlushFileBuffers requires a handle with write access, so reading rights are not enough here.
  FileHandle handle = openShared(file, GENERIC_WRITE, OPEN_EXISTING);
  if (!handle.valid()) return failWithLastError();
  if (::FlushFileBuffers(handle.get()) == 0) return failWithLastError();
  return true;
}

// Answers from the folder's attributes alone and flushes nothing; the moves in replaceFile and
// renameWithoutReplacing ask for write-through themselves.
bool flushFolder(const fs::path& folder) {
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failWithLastError();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

bool replaceFile(const fs::path& from, const fs::path& to) {
  // MOVEFILE_COPY_ALLOWED is left out, so a move to another volume fails with EXDEV instead of
  // turning into a copy and delete.
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    return failWithLastError();
  }
  return true;
}

bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the system itself refuses a target that exists, so no
  // separate check, with a gap after it, is needed.
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) == 0) return failWithLastError();
  return true;
}

bool writeFileAtomically(const fs::path& path, std::string_view text, AtomicWriteFailure& failure) {
  using Step = AtomicWriteFailure::Step;
  // Shared by all threads, so two writers in one process get different names: for a.txt in process
  // 42, .a.txt.42-0 and then .a.txt.42-1.
  static std::atomic<unsigned> counter{0};
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  fs::path temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = folder / (L"." + path.filename().wstring() + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                          std::to_wstring(counter.fetch_add(1)));
    // CREATE_NEW never opens a file that is there: the name is ours alone.
    created = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a taken name, such as one left by an earlier process with the same id, is worth trying
    // again with the next number. Any other error would repeat, so it ends the loop.
    if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (created == INVALID_HANDLE_VALUE) {
    failure = {Step::Create, errnoOf(::GetLastError())};
    return false;
  }
  FileHandle handle(created);
  // Reads the error before closing and deleting can change it. The handle is closed before
  // DeleteFileW because it was opened without sharing, which would make the deletion fail; it is
  // already invalid when close() was the step that failed.
  auto fail = [&](Step step) {
    failure = {step, errnoOf(::GetLastError())};
    if (handle.valid()) handle.close();
    ::DeleteFileW(temporary.c_str());
    return false;
  };
  for (std::size_t written = 0; written < text.size();) {
    // WriteFile takes a 32-bit length, so long text goes in pieces of at most 1 GiB: 2.5 GiB is
    // asked for as 1, 1 and 0.5.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 1u << 30));
    DWORD count = 0;
    if (::WriteFile(handle.get(), text.data() + written, chunk, &count, nullptr) == 0) return fail(Step::Write);
    // A call that succeeds without writing leaves no error code, so one is set for fail to read;
    // going on would repeat the same write for ever.
    if (count == 0) {
      ::SetLastError(ERROR_DISK_FULL);
      return fail(Step::Write);
    }
    written += count;
  }
  if (::FlushFileBuffers(handle.get()) == 0) return fail(Step::Flush);
  // Closed before the move, since an open handle that shares nothing would make replaceFile fail
  // with a sharing violation.
  if (!handle.close()) return fail(Step::Close);
  // replaceFile has already turned its error into errno, so errno is read here rather than the
  // last error.
  if (!replaceFile(temporary, path)) {
    failure = {Step::Replace, errno};
    ::DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

bool sqliteSharedMemoryInUse(const fs::path& shmFile) {
  // SQLite's Windows VFS keeps the same "DMS" byte as on POSIX, locked with LockFileEx.
  constexpr DWORD kDmsByte = 128;
  FileHandle handle = openShared(shmFile, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (!handle.valid()) return false;
  OVERLAPPED at{};
  at.Offset = kDmsByte;
  // Tests by taking the lock without waiting and giving it back at once. An exclusive request is
  // refused even when the other holder has only a shared lock.
  if (::LockFileEx(handle.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) == 0) return true;
  ::UnlockFileEx(handle.get(), 0, 1, 0, &at);
  return false;
}

// Locked far past the text, so that readers of the holder's text are not refused by the lock.
constexpr DWORD kLockedOffsetHigh = 0x40000000;

// FILE_SHARE_DELETE is left out on purpose of the lock: while the handle is open the file cannot
// be deleted or renamed, so nobody can lock a new file under the same name. lock is set only when
// Taken is returned.
LockOutcome lockFileExclusively(const fs::path& file, std::string_view holderText, LockFile& lock) {
  // Not inherited by programs this one starts, and a link is opened as itself, never followed.
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    failWithLastError();
    return LockOutcome::OpenFailed;
  }
  FileHandle owned(handle);
  // Names such as NUL open successfully too but are not disk files.
  if (::GetFileType(handle) != FILE_TYPE_DISK) return LockOutcome::NotARegularFile;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info) == 0 ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return LockOutcome::NotARegularFile;
  }
  OVERLAPPED at{};
  // OffsetHigh holds the upper 32 bits, so the locked byte is 0x40000000 times 2^32, that is 2^62.
  // Windows allows locks beyond the end of a file, and enforces them on reads and writes, unlike
  // the advisory flock.
  at.OffsetHigh = kLockedOffsetHigh;
  if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) == 0) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return LockOutcome::HeldElsewhere;
    errno = errnoOf(code);
    return LockOutcome::LockFailed;
  }
  // A short write is harmless: the text only serves messages, the lock itself is the byte range.
  LARGE_INTEGER start{};
  DWORD written = 0;
  // SetEndOfFile cuts at the file pointer, so moving it to the start empties the file; a shorter
  // text would otherwise keep the tail of the old one.
  if (::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) != 0 && ::SetEndOfFile(handle) != 0) {
    ::WriteFile(handle, holderText.data(), static_cast<DWORD>(holderText.size()), &written, nullptr);
  }
  // Released by the owner alone from here on.
  lock = reinterpret_cast<LockFile>(handle);
  // Without this, owned would close the handle on return and drop the lock just taken.
  owned.release();
  return LockOutcome::Taken;
}

void releaseLockFile(LockFile lock) {
  if (lock != kNoLockFile) ::CloseHandle(reinterpret_cast<HANDLE>(lock));
}

std::optional<std::string> readFileStart(const fs::path& file, std::size_t limit) {
  // Sharing write access matters here: a lock holder has its file open for writing, and an open
  // that did not allow that would be refused.
  FileHandle handle = openShared(file, GENERIC_READ, OPEN_EXISTING);
  if (!handle.valid()) return std::nullopt;
  std::string text(limit, '\0');
  DWORD got = 0;
  if (::ReadFile(handle.get(), text.data(), static_cast<DWORD>(limit), &got, nullptr) == 0) return std::nullopt;
  text.resize(got);
  return text;
}

long currentProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

// Looks only at the attributes, not at access rights: an existing file counts as Private, and
// OpenToOthers is never returned here.
PrivateFile checkPrivateFile(const fs::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return PrivateFile::Unreadable;
  }
  return PrivateFile::Private;
}

fs::path userDataFolder() { return folderFromEnvironment(L"LOCALAPPDATA"); }

fs::path documentsFolder() {
  PWSTR folder = nullptr;
  fs::path found;
  // The system allocates the string, and it must be freed with CoTaskMemFree even if the call
  // failed. found makes its own copy before that.
  if (::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) found = folder;
  ::CoTaskMemFree(folder);
  return found;
}

}  // namespace verimora::platform

#pragma once

// What the core asks of the operating system about files and the user's folders, declared once with
// one implementation file per system (file_system_posix.cpp, file_system_windows.cpp; CMake picks one).
// Failures are reported as false with errno set, the Windows codes mapped onto errno's, so the core's
// messages read the same on both systems. Paths cross this interface as std::filesystem::path; where a
// path becomes text for the user or a library it is UTF-8 (utf8Path), whatever the system's code page.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace verimora::platform {

// The path as UTF-8 text; on Windows converted from its UTF-16 form, never through the ANSI code page.
std::string utf8Path(const std::filesystem::path& path);

// The path that UTF-8 `text` names.
std::filesystem::path pathFromUtf8(std::string_view text);

// The system's description of errno value `code`.
std::string systemErrorText(int code);

// Creates one folder that only the user may open (on Windows the profile's own permissions apply);
// errno EEXIST when something is there already.
bool createUserFolder(const std::filesystem::path& folder);

// Whether errno value `code` means the disk (or the user's share of it) is full.
bool isNoRoomError(int code);

// The calendar time of `when` in the local time zone, and in UTC, as the thread-safe calls give it.
std::tm localTime(std::time_t when);
std::tm utcTime(std::time_t when);

// Forces the written contents of an existing file onto the disk.
bool flushFile(const std::filesystem::path& file);

// Forces a folder's entries (a file renamed into it) onto the disk; Windows has no such call and
// replaceFile writes through instead, so there it only checks that the folder exists.
bool flushFolder(const std::filesystem::path& folder);

// Puts `from` in the place of `to` in one step, replacing a file there: a reader sees the old file or
// the new one, never a mix or neither. On Windows it is written through to the disk before it returns.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to` only when nothing is there; errno EEXIST when something is.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Why writeFileAtomically failed: the step, and errno's value for it.
struct AtomicWriteFailure {
  enum class Step { Create, Write, Flush, Close, Replace } step = Step::Create;
  int error = 0;
};

// Writes `text` into a new file beside `path`, flushes it, replaces `path` with it and flushes the
// folder: `path` holds the old text or all of the new one, even after a power cut. Returns false and
// fills `failure` (nothing is left behind) when a step fails.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view text, AtomicWriteFailure& failure);

// Whether a process has the SQLite database whose shared-memory file is `shmFile` open in WAL mode:
// every connection holds a shared lock on the file's "DMS" byte while it uses it.
bool sqliteSharedMemoryInUse(const std::filesystem::path& shmFile);

// An open file descriptor (POSIX) or HANDLE (Windows) holding an exclusive lock; kNoLockFile when none.
using LockFile = std::intptr_t;
inline constexpr LockFile kNoLockFile = -1;

// What lockFileExclusively found.
enum class LockOutcome { Taken, HeldElsewhere, NotARegularFile, OpenFailed, LockFailed };

// Opens or creates the regular file `file` (never through a link) and takes an exclusive lock on it
// without waiting, which any other open of it, in this process or another, is refused while held and
// which the system drops with its holder, however that ends. On Taken the file holds `holderText`
// and `lock` is set; on a failure errno says why.
LockOutcome lockFileExclusively(const std::filesystem::path& file, std::string_view holderText, LockFile& lock);

// Closes a lock taken by lockFileExclusively.
void releaseLockFile(LockFile lock);

// The first `limit` bytes of `file`, read while another process may hold its lock; nothing when it
// cannot be read.
std::optional<std::string> readFileStart(const std::filesystem::path& file, std::size_t limit);

// This process's id.
long currentProcessId();

// Whether only its owner may read `file`: on POSIX, owned by this user and closed to group and others;
// on Windows the profile's own permissions apply, as for createUserFolder, so it only has to exist.
enum class PrivateFile { Private, OpenToOthers, Unreadable };
PrivateFile checkPrivateFile(const std::filesystem::path& file);

// The folder that holds programs' per-user data: $XDG_DATA_HOME (default ~/.local/share) on Linux,
// %LOCALAPPDATA% on Windows. Empty when the system names none.
std::filesystem::path userDataFolder();

// The user's documents folder (FOLDERID_Documents on Windows, $HOME/Documents elsewhere). Empty when
// the system names none.
std::filesystem::path documentsFolder();

}  // namespace verimora::platform

#pragma once

// Copies of the database made before a change that replaces data wholesale, so the user can go back.
// A copy bears its final name only once it is whole and reads back, and only the newest few stay.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/data_folder_lock.hpp"

struct sqlite3;

namespace verimora {

// How many safety copies stay beside the database; older ones are removed after a new one.
constexpr std::size_t kSafetyCopiesKept = 5;

// The file name of a safety copy made at `when`, in UTC to the millisecond, so that names sort
// in the order the copies were made: "verimora-safety-20261214-070512-345.db".
std::string safetyCopyName(std::chrono::system_clock::time_point when);

// Which of `names` to remove so that only the newest `keep` safety copies remain. Names that are
// not safety copies are never returned, whatever else lies in the folder.
std::vector<std::string> safetyCopiesToRemove(const std::vector<std::string>& names, std::size_t keep);

// What is wrong with the copy at `path`: why it does not open as a database, or what SQLite's
// quick check finds; empty when it opens and every page reads.
std::string safetyCopyDamage(const std::filesystem::path& path);

// Removes what a safety copy cut short (the program stopped while writing it) left in the held
// folder. Only the folder's holder may: anyone else could remove a copy its holder is writing.
void removeUnfinishedSafetyCopies(const DataFolderLock& heldFolder);

// Writes a consistent copy of the open `database` next to `databasePath` under a temporary name,
// flushes it, checks that it opens and reads whole, and only then gives it its final name; then
// removes the safety copies beyond the newest kSafetyCopiesKept. A copy cut short anywhere never
// bears the final name. Returns the copy's path.
// Throws DatabaseError with a Turkish reason when no copy could be written; a copy that cannot be
// removed later is left in place.
std::filesystem::path writeSafetyCopy(sqlite3* database, const std::filesystem::path& databasePath,
                                      std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

}  // namespace verimora

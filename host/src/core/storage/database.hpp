#pragma once

// The one store of the user's data: kept values, saved shifts and saved calculations in one SQLite file.
// It promises that a crash leaves the last committed change, that a damaged or foreign file is set
// aside rather than deleted, and that every failure reaches the user as a readable Turkish sentence.

#include "backup/backup_file.hpp"
#include "records/record_storage.hpp"
#include "scenarios/scenario_storage.hpp"
#include "storage/stored_json.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;

namespace verimora {

// A database failure; what() is a readable Turkish sentence for the user.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What opening, and later the whole-file check, found: whether a damaged or unreadable database, or a
// log file that is not its own, was set aside; and whether a full disk keeps changes from being kept.
struct OpenReport {
  bool recovered = false;     // a file was set aside: a database, replaced by a fresh one, or a log file
  std::string setAsidePath;   // where the old file now lies, when recovered
  std::string reason;         // why it was set aside (Turkish), when recovered
  bool keptValues = false;    // the product values were carried over into the fresh database
  bool keptDatabase = false;  // the database opened as it was; only a log file beside it was set aside
  bool diskFull = false;      // the disk had no room at opening or at the last write; cleared by a kept write
};

// A kept value with the version of its last write.
struct VersionedValue {
  std::optional<nlohmann::json> value;  // nothing when the key is absent
  std::int64_t version = 0;             // 0 when absent; otherwise above every version handed out before
};

// What a write that expected a version found.
struct VersionedWrite {
  bool written = false;  // false: another writer changed the key since the expected version
  // When written, the new version (0 after a removal) and no value; otherwise what is stored now.
  VersionedValue stored;
};

// Kept values with versions, as the store commands read and write them: the file keeps every
// value, the shared server the ones several computers share (the saved standards).
class VersionedValueStorage {
 public:
  virtual ~VersionedValueStorage() = default;
  // The value stored under `key` with its version; version 0 and no value when the key is absent.
  virtual VersionedValue getVersioned(std::string_view key) const = 0;
  // Stores `value` under `key`, replacing any previous value, with a fresh version.
  virtual void put(std::string_view key, const nlohmann::json& value) = 0;
  // Removes `key`; returns whether it was there.
  virtual bool remove(std::string_view key) = 0;
  // Stores `value` only while the stored version is still `expectedVersion` (0: absent), checked and
  // written in one transaction; otherwise writes nothing and returns what is stored now.
  virtual VersionedWrite putIfVersion(std::string_view key, const nlohmann::json& value,
                                      std::int64_t expectedVersion) = 0;
  // Removes `key` only while its stored version is still `expectedVersion`.
  virtual VersionedWrite removeIfVersion(std::string_view key, std::int64_t expectedVersion) = 0;
};

// Closes a SQLite connection when its owner goes away.
struct SqliteCloser {
  void operator()(sqlite3* database) const noexcept;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// How a database behaves beyond the defaults.
struct DatabaseOptions {
  std::function<void()> beforeCommit = {};  // runs inside every write transaction just before COMMIT
};

// The program's persistent data: one SQLite file in WAL mode with a versioned
// schema; every write is one transaction, so a crash leaves the last committed value.
// One connection serves every call, so calls must not overlap: both programs run
// their commands one at a time (the desktop's command queue, the server's command lock).
class Database final : public RecordStorage,
                       public ScenarioStorage,
                       public BackupStorage,
                       public VersionedValueStorage {
 public:
  // Schema version this program writes; a newer database is set aside untouched.
  static constexpr int kSchemaVersion = 3;
  // Longest key accepted, in characters (not bytes); an empty key is refused too.
  static constexpr std::size_t kMaxKeyCharacters = 200;
  // Largest value accepted, in bytes of its compact JSON text.
  static constexpr std::size_t kMaxValueBytes = kMaxStoredValueBytes;

  struct Opened;

  // Opens or creates the database at `path` (creating its folder with mode 0700).
  // A file that is not a database, whose values fail the quick check, whose tables are
  // not this program's or that has a newer schema or file format is renamed aside with
  // its companions and replaced by a fresh one; a log (-wal) that cannot belong to the
  // file, or lies there without it, is renamed aside and never replayed. Throws
  // DatabaseError, changing nothing, when the file cannot be used (it cannot be written,
  // or cannot be set aside). Only the values are checked here, since the records can
  // run to tens of megabytes and the window waits for this: checkWholeFile() checks the rest.
  // A disk too full for what opening writes opens a sound file for reading as it is, with
  // OpenReport::diskFull; the first write once there is room opens it for writing again.
  static Opened open(const std::filesystem::path& path, DatabaseOptions options = {});

  // Runs SQLite's quick check over the whole file, once per opened database, and returns
  // what is known since opening. A damaged file is set aside as at opening, but
  // the product values, already checked, move into the fresh database.
  OpenReport checkWholeFile();

  ~Database() override;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The value stored under `key`, or nothing when the key is absent.
  std::optional<nlohmann::json> get(std::string_view key) const;

  // Stores `value` under `key`, replacing any previous value, in one transaction; every write of a
  // value, through this or any other statement, gets a fresh version (see getVersioned).
  void put(std::string_view key, const nlohmann::json& value) override;

  // Removes `key`; returns whether it was there.
  bool remove(std::string_view key) override;

  // The value stored under `key` with its version; version 0 and no value when the key is absent.
  VersionedValue getVersioned(std::string_view key) const override;

  // Stores `value` under `key` only while the stored version is still `expectedVersion` (0: absent),
  // checked and written in one transaction. Otherwise writes nothing and returns what is stored now.
  VersionedWrite putIfVersion(std::string_view key, const nlohmann::json& value, std::int64_t expectedVersion) override;

  // Removes `key` only while its stored version is still `expectedVersion`, as putIfVersion writes.
  VersionedWrite removeIfVersion(std::string_view key, std::int64_t expectedVersion) override;

  StoredRecord addRecord(std::string_view id, std::string_view date, std::string_view shift,
                         const nlohmann::json& summary, const nlohmann::json& payload) override;
  std::optional<StoredRecord> findRecord(std::string_view id) const override;
  // One computer's records belong to no plant: every scope reads them all.
  std::vector<ListedRecord> recordsBetween(std::string_view from, std::string_view to,
                                           PlantScope plants = PlantScope::ThisPlant) const override;
  std::vector<int> recordYears(PlantScope plants = PlantScope::ThisPlant) const override;
  std::optional<StoredRecord> correctRecordPurchase(std::string_view id, const nlohmann::json& correction,
                                                    const nlohmann::json& summary,
                                                    std::optional<std::int64_t> expectedVersion = {}) override;
  bool removeRecord(std::string_view id) override;

  std::vector<StoredScenario> scenarios() const override;
  StoredScenario putScenario(std::string_view id, std::string_view name, const nlohmann::json& payload) override;
  bool removeScenario(std::string_view id) override;

  std::string backupDocument(std::string_view programVersion, std::string_view createdAt) const override;
  RestoreOutcome restoreBackup(const CheckedBackup& backup, RestoreMode mode, RestoreProgress progress = {}) override;

  // A consistent copy of the whole database beside it, before a change that replaces data
  // wholesale; the oldest copies beyond the last few are removed. Returns the copy's path.
  std::filesystem::path writeSafetyCopy();

  // The file this database works on.
  const std::filesystem::path& path() const { return path_; }

  // What opening and, once it has run, the whole-file check found.
  OpenReport openReport() const;

 private:
  Database(SqliteHandle database, std::filesystem::path path, OpenReport report, DatabaseOptions options);

  // The open connection; throws when a failed recovery left none.
  sqlite3* connection() const;
  void commitWrite(std::string_view action, const std::function<void(sqlite3*)>& write);
  // Runs a one-parameter DELETE in its own transaction; whether a row went.
  bool deleteRow(std::string_view sql, std::string_view value, std::string_view action);

  SqliteHandle database_;
  std::filesystem::path path_;
  OpenReport report_;
  DatabaseOptions options_;
  bool wholeFileChecked_ = false;
};

// A freshly opened database together with what opening found.
struct Database::Opened {
  std::unique_ptr<Database> database;
  OpenReport report;
};

}  // namespace verimora

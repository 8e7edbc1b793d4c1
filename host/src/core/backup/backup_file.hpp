#pragma once

// The backup file: its format, a reading that checks every record, scenario and value before a restore
// may use any of them, and writing the file so a crash never leaves half of it. Nothing here opens
// the database; a restore goes through BackupStorage.

#include "records/record_storage.hpp"
#include "scenarios/scenario_storage.hpp"
#include "storage/kept_keys.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace verimora {

// The name every backup document carries, and the newest layout this program writes and reads.
inline constexpr const char* kBackupFormat = "verimora-pro-yedek";
inline constexpr int kBackupFormatVersion = 1;

// Largest backup file read. Thirty years of shifts take about 150 MB; reading one builds values
// several times its size, so a larger file is refused before anything is read.
inline constexpr std::size_t kMaxBackupBytes = 200u * 1024u * 1024u;

// The most a record's or a scenario's payload in a backup may hold: what the database keeps in one value.
inline constexpr std::size_t kMaxBackupPartBytes = 16u * 1024u * 1024u;

// A backup that cannot be read or used; what() is the Turkish reason shown to the user.
class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a backup holds, checked: identities unique, dates real, every part of the right type.
struct BackupContents {
  int formatVersion = kBackupFormatVersion;
  std::string programVersion;
  std::string createdAt;                         // UTC, ISO 8601
  std::map<std::string, nlohmann::json> values;  // of kBackupValueKeys; a key absent here was not stored
  std::vector<StoredScenario> scenarios;
  std::vector<StoredRecord> records;
};

// How a restore treats what is already kept.
enum class RestoreMode {
  Merge,    // adds records and scenarios whose identity is new; product values stay
  Replace,  // product values, scenarios and records become exactly the backup's
};

// What a restore did.
struct RestoreOutcome {
  std::size_t recordsAdded = 0;
  std::size_t recordsSkipped = 0;  // their identity was already kept
  std::size_t scenariosAdded = 0;
  std::size_t scenariosSkipped = 0;  // their identity was already kept
  std::size_t scenariosRenamed = 0;  // added under a new name: another scenario held theirs
  std::string safetyCopy;            // the database copy made before the change
};

// Hears how many of a backup's records a restore has applied so far.
using RestoreProgress = std::function<void(std::size_t recordsDone)>;

// Whether `text` is a UTC time as the program writes it: yyyy-mm-ddThh:mm:ss, optional fraction, "Z".
bool isUtcTimestamp(std::string_view text);

// What a backup says of itself.
struct BackupHeader {
  int formatVersion = kBackupFormatVersion;
  std::string programVersion;
  std::string createdAt;  // UTC, ISO 8601
  // Where its records came from, when a shared server: {kind: "server", server: "host:port",
  // database, allPlants, plant (null with allPlants)}; null for a computer's own file.
  nlohmann::json source;
};

// The plant and computer a record of a shared server's backup names; empty in a computer's own.
struct RecordOrigin {
  std::string plant, computer;
};

// Takes the parts of a backup as they are read, each checked, in the order the file holds them.
class BackupParts {
 public:
  virtual ~BackupParts() = default;
  virtual void values(std::map<std::string, nlohmann::json> values) = 0;  // of kBackupValueKeys
  virtual void scenario(StoredScenario scenario) = 0;
  // `record` comes without its summary's text; `summaryJson` and `payloadJson` are the texts of its
  // summary and payload as the document holds them, each a JSON object.
  virtual void record(StoredRecord record, std::string_view summaryJson, std::string_view payloadJson,
                      RecordOrigin origin) = 0;
};

// Reads and checks a backup document, handing each part to `parts` as soon as it is read and
// checked, so that no more than one record is held at once. Parts stop once a fault is seen.
// Throws BackupError naming the first fault; `parts` may have taken parts before it.
BackupHeader readBackup(std::string_view text, BackupParts& parts);

// Reads and checks a backup document, whole. Nothing is stored. Throws BackupError naming the first fault.
BackupContents readBackup(std::string_view text);

// The document for `contents`, as written to a backup file. Records given as stored texts are
// written as they are, so a large backup is never built as values.
std::string backupDocumentText(const BackupContents& contents);

// A record as its stored texts, for writing a backup straight from the database.
struct RecordTexts {
  std::string id, date, shift, createdAt, summaryJson, payloadJson;
  RecordOrigin origin;  // written when it names a plant
};

// The document of the given parts; `records` are written from their texts, `source` (as
// BackupHeader's) only when it is not null.
std::string backupDocumentText(std::string_view programVersion, std::string_view createdAt,
                               const std::map<std::string, nlohmann::json>& values,
                               const std::vector<StoredScenario>& scenarios, const std::vector<RecordTexts>& records,
                               const nlohmann::json& source = nullptr);

// A record of a checked backup: its columns, and where its summary and payload stand in the text.
struct BackupRecord {
  std::string id, date, shift, createdAt;
  RecordOrigin origin;
  std::size_t summaryAt = 0, summaryLength = 0;
  std::size_t payloadAt = 0, payloadLength = 0;
};

// A backup read and checked once, kept for its restore: the text it was read from, its small parts
// as values and each record as its place in the text. A restore writes the records' own texts
// without reading the file again, and applies exactly what was checked and shown.
struct CheckedBackup {
  std::string text;
  BackupHeader header;
  std::map<std::string, nlohmann::json> values;  // as in BackupContents
  std::vector<StoredScenario> scenarios;
  std::vector<BackupRecord> records;
  std::string firstDate, lastDate;  // of the records; empty without records

  std::string_view summaryOf(const BackupRecord& record) const {
    return std::string_view(text).substr(record.summaryAt, record.summaryLength);
  }
  std::string_view payloadOf(const BackupRecord& record) const {
    return std::string_view(text).substr(record.payloadAt, record.payloadLength);
  }
};

// Reads and checks a whole backup, holding the values of one record at a time. Throws BackupError.
CheckedBackup checkBackup(std::string text);

// What the restore preview shows of a checked backup.
nlohmann::json backupPreviewJson(const CheckedBackup& backup, std::string_view fileName, std::uintmax_t fileBytes);

// Scenario names to give the backup's scenarios in a merge: a name another scenario already
// holds (or an earlier one of the backup took) gets " (yedek)", then " (yedek 2)", ..., shortened
// to stay within 60 characters. Index-aligned with `incoming`.
std::vector<std::string> mergedScenarioNames(const std::vector<std::string>& taken,
                                             const std::vector<std::string>& incoming);

// Writes `text` to `path` so that a crash leaves either the old file or the whole new one: a
// temporary file beside it, flushed, renamed over it, and the folder flushed. Throws BackupError,
// whose text names the file as `what`.
void writeFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string_view what = "Yedek dosyası");

// Reads a backup file of at most kMaxBackupBytes. Throws BackupError.
std::string readBackupFile(const std::filesystem::path& path);

// Where backups are kept and restored: the database behind an interface, as for records.
class BackupStorage {
 public:
  virtual ~BackupStorage() = default;

  // The backup document of everything kept now.
  virtual std::string backupDocument(std::string_view programVersion, std::string_view createdAt) const = 0;

  // Makes a safety copy of the database, then applies `backup` in one transaction: on any
  // failure nothing changes and the BackupError names the safety copy. `progress` hears how many
  // records have been applied.
  virtual RestoreOutcome restoreBackup(const CheckedBackup& backup, RestoreMode mode,
                                       RestoreProgress progress = {}) = 0;
};

// The suggested file name of a backup made at `localTime` (the user's clock):
// "verimora-yedek-2026-12-14-083015.json".
std::string suggestedBackupName(const std::tm& localTime);

}  // namespace verimora

#pragma once

// Saved shifts as the record commands and backups see them, behind an interface so that neither knows
// how they are kept; a listing carries no payloads, so a year of records stays cheap to read.

#include "text/json_document.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace verimora {

// Whose records a reading covers: this plant's, or those of every plant the storage holds. A storage
// of one computer (the file) holds no plants and reads the same either way.
enum class PlantScope { ThisPlant, AllPlants };

// A saved production record as a listing shows it: the columns it is found by
// and the page's short description of the shift, without the full payload.
struct ListedRecord {
  std::string id;         // a UUID, the same in every copy of the record (backups skip what exists)
  std::string date;       // yyyy-mm-dd
  std::string shift;      // "Gündüz", "Akşam", "Gece" or "Diğer"
  std::string createdAt;  // UTC, ISO 8601 with milliseconds
  // The summary as the JSON text it is kept in: a listing hands it on without building values.
  std::string summaryJson;
  // The plant the record belongs to, where the storage knows it (the shared server); empty otherwise.
  std::string plant = {};
  // Saved on this computer while the shared server was out of reach, and not sent to it yet.
  bool waiting = false;

  // Read as any document from outside: another program may have written it. Throws DocumentError.
  nlohmann::json summary() const {
    return readJsonDocument(summaryJson, {16u * 1024u * 1024u, "16 MiB", kMaxDocumentDepth}, "Kayıt özeti");
  }
};

// A saved production record in full: its listing plus the page's own description of the shift.
struct StoredRecord : ListedRecord {
  nlohmann::json payload;
};

// A record's version: 1 as saved, and one more for every purchase correction since (the only change
// a saved shift takes), read from its payload so that every storage and every copy agrees.
inline std::int64_t recordVersion(const nlohmann::json& payload) {
  const auto corrections = payload.is_object() ? payload.find("corrections") : payload.end();
  return 1 + (payload.is_object() && corrections != payload.end() && corrections->is_array()
                  ? static_cast<std::int64_t>(corrections->size())
                  : 0);
}

// A correction that expected a version the record has moved on from: another computer changed it.
class RecordChanged : public std::runtime_error {
 public:
  RecordChanged() : std::runtime_error("Bu kayıt başka bir bilgisayarda değiştirildi") {}
};

// Where production records are kept. SQLite (Database) is the one implementation
// today; every write is one transaction. Failures throw DatabaseError with a
// readable Turkish text. Storage keeps summaries and payloads as they are given: the
// record commands check their values (record_values.hpp) before anything is kept, and
// treat what another program wrote past them as unreadable instead of failing.
class RecordStorage {
 public:
  virtual ~RecordStorage() = default;

  // Adds a new record; a record with the same id already kept is refused.
  virtual StoredRecord addRecord(std::string_view id, std::string_view date, std::string_view shift,
                                 const nlohmann::json& summary, const nlohmann::json& payload) = 0;

  // The record with `id` in full, or nothing.
  virtual std::optional<StoredRecord> findRecord(std::string_view id) const = 0;

  // Records of `plants` dated `from` to `to` inclusive (yyyy-mm-dd), by date, then in the order they
  // were saved. Payloads stay unread, so a year of records lists cheaply.
  virtual std::vector<ListedRecord> recordsBetween(std::string_view from, std::string_view to,
                                                   PlantScope plants = PlantScope::ThisPlant) const = 0;

  // The records of a range as sums read them: as recordsBetween, but `createdAt` may be left empty,
  // so a storage can spare writing out a year's saving times.
  virtual std::vector<ListedRecord> summariesBetween(std::string_view from, std::string_view to,
                                                     PlantScope plants = PlantScope::ThisPlant) const {
    return recordsBetween(from, to, plants);
  }

  // The years that hold at least one record of `plants`, ascending.
  virtual std::vector<int> recordYears(PlantScope plants = PlantScope::ThisPlant) const = 0;

  // The plants the storage holds records for, in no particular order; none where it keeps no plants.
  virtual std::vector<std::string> recordPlants() const { return {}; }

  // A saved shift is never edited; only its purchase price is corrected. Appends
  // `correction` to the payload's "corrections" array (made when missing) and
  // replaces the summary. The record as it now is, or nothing when there is no such record.
  // With `expectedVersion`, the record must still be at that version (see recordVersion), checked
  // in the same transaction as the write; otherwise nothing changes and RecordChanged is thrown.
  virtual std::optional<StoredRecord> correctRecordPurchase(std::string_view id, const nlohmann::json& correction,
                                                            const nlohmann::json& summary,
                                                            std::optional<std::int64_t> expectedVersion = {}) = 0;

  // Removes the record with `id`; false when there was none.
  virtual bool removeRecord(std::string_view id) = 0;

  // Why the last listing (recordsBetween, summariesBetween, recordYears) holds only the shifts waiting on
  // this computer, the server being out of reach; nothing when it was complete.
  virtual std::optional<std::string> listingShortfall() const { return std::nullopt; }
};

}  // namespace verimora

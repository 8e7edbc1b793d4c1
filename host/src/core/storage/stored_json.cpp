/*
 * Converts JSON values to size-limited text and back, and applies purchase corrections to a record
 * in memory; the correction touches no database, so it lasts only if the caller stores the record.
 */
#include "storage/stored_json.hpp"

#include "records/record_storage.hpp"
#include "storage/database.hpp"
#include "text/json_document.hpp"

namespace verimora {

nlohmann::json readStoredJson(std::string_view text) {
  return readJsonDocument(text, {kMaxStoredValueBytes, "16 MiB", kMaxDocumentDepth}, "Kayıtlı değer");
}

std::string storedJson(const nlohmann::json& value, std::string_view action) {
  std::string text;
  try {
    // With its default strict handler, dump() throws on invalid UTF-8 rather than replacing it.
    text = value.dump();
  } catch (const nlohmann::json::exception&) {
    throw DatabaseError(std::string(action) + ": değerdeki metin geçerli UTF-8 değil");
  }
  // Measured after escaping, so a newline inside a string counts as two bytes; exactly 16777216
  // bytes still passes.
  if (text.size() > kMaxStoredValueBytes) throw DatabaseError("Değer en fazla 16 MiB JSON metni olabilir");
  return text;
}

void applyPurchaseCorrection(StoredRecord& record, const nlohmann::json& correction, const std::string& summaryText,
                             std::optional<std::int64_t> expectedVersion, std::string_view action) {
  // Without an expected version, this check is skipped.
  if (expectedVersion && recordVersion(record.payload) != *expectedVersion) throw RecordChanged();
  auto& payload = record.payload;
  // Checked before emplace, which would silently turn a null payload into an object.
  if (!payload.is_object()) throw DatabaseError(std::string(action) + ": kayıt içeriği bir nesne değil");
  auto corrections = payload.find("corrections");
  if (corrections == payload.end()) corrections = payload.emplace("corrections", nlohmann::json::array()).first;
  if (!corrections->is_array()) {
    throw DatabaseError(std::string(action) + ": kayıttaki düzeltmeler (\"corrections\") bir dizi değil");
  }
  corrections->push_back(correction);
  record.summaryJson = summaryText;
}

}  // namespace verimora

#pragma once

// Values as every storage keeps them: compact JSON text in, and text read back as any document
// from outside, since another program may have written it.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verimora {

// Largest value kept, in bytes of its compact JSON text.
inline constexpr std::size_t kMaxStoredValueBytes = 16u * 1024u * 1024u;

// A stored value read back; nothing built from it is nested past what the walks over values
// (writing, comparing) take on the stack. Throws DocumentError.
nlohmann::json readStoredJson(std::string_view text);

// The compact JSON text of a value to store; refuses (DatabaseError) text that is not UTF-8 and
// values over the limit.
std::string storedJson(const nlohmann::json& value, std::string_view action);

struct StoredRecord;

// A purchase correction applied to `record` as read inside the write's transaction: the version
// checked (RecordChanged), the correction appended to the payload's "corrections" (made when
// missing) and the summary replaced. Throws DatabaseError for a payload that cannot take it.
void applyPurchaseCorrection(StoredRecord& record, const nlohmann::json& correction, const std::string& summaryText,
                             std::optional<std::int64_t> expectedVersion, std::string_view action);

}  // namespace verimora

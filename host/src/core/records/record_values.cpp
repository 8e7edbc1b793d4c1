/*
 * Judges the values of a saved shift and returns the first fault found as a phrase, or nothing
 * when the shift is usable. A summary arrives either as built JSON or as text; both ways fill one
 * fixed array of Values, and summaryFault alone judges that array, so the two entry points follow
 * the same rules. A payload is walked section by section instead, going down into a nested object
 * only after objectMember has found it. Checking stops at the first fault, so the order of the
 * checks decides which field is named when several are wrong.
 */
#include "records/record_values.hpp"

#include <array>
#include <cmath>
#include <initializer_list>

namespace verimora {

namespace {

using nlohmann::json;

// DecimalSum refuses more digits than this on either side of the point.
constexpr long kMostDigits = 400;
// DecimalSum reads at most this many exponent digits.
constexpr std::size_t kMostExponentDigits = 6;

// Opening word of a fault phrase, telling whether the quoted member sits in the summary or the
// payload, as in `özetteki "score" eksik`.
constexpr const char* kSummary = "özetteki";
constexpr const char* kPayload = "içerikteki";

// Absent and Null stay apart because the rules differ: a score may be null but not missing, a
// customer may be missing but not null. Other gathers the kinds refused wherever a number or text
// is checked, such as booleans, arrays and objects.
enum class Kind { Absent, Null, Number, Text, Other };

// One member as the checks see it.
struct Value {
  // Starts as Absent, so a summary member that SummaryReader never meets counts as missing without
  // a step of its own.
  Kind kind = Kind::Absent;
  double number = 0;  // of a JSON number
  std::string text;   // of a JSON text
};

// Integers become doubles and may round above 2^53, which is harmless here: the checks ask only
// for sign, finiteness and the 0 to 100 range, and the stored JSON is not touched.
Value valueOf(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return {Kind::Null, 0, {}};
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return {Kind::Number, value.get<double>(), {}};
    case json::value_t::string:
      return {Kind::Text, 0, value.get_ref<const std::string&>()};
    default:
      return {Kind::Other, 0, {}};
  }
}

// On a parent that is not an object, find returns end and the member looks Absent. Callers
// therefore test the parent first, so that the phrase blames the parent and not a missing member.
Value memberOf(const json& object, std::string_view name) {
  const auto found = object.find(name);
  return found == object.end() ? Value{} : valueOf(*found);
}

// The phrase is built only for a fault, so that checking a good record allocates nothing for it.
// `path` is `prefix` followed by `name`: "result.prices." and "wholeSalesPerKg".
std::string fault(const char* where, std::string_view prefix, std::string_view name, const char* what) {
  std::string text = where;
  text += " \"";
  text += prefix;
  text += name;
  text += "\" ";
  text += what;
  return text;
}

std::string fault(const char* where, std::string_view path, const char* what) { return fault(where, "", path, what); }

// Whether a decimal text is below zero: a minus before a digit other than zero.
bool negativeText(std::string_view text) {
  if (text.empty() || text.front() != '-') return false;
  for (const char c : text.substr(1)) {
    // The exponent cannot change the sign, so its digits are not looked at: "-0e5" is zero and
    // passes, while "-0.05" is negative by its 5. Expects a text that isDecimalText has accepted.
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

enum class Range { AnySign, NotNegative };

// Accepts a JSON number or a decimal text. Null ends in the default case as a fault, so a caller
// that allows null has to deal with it before calling, as summaryFault does for yieldGap and
// rowsFault for its two weights.
std::optional<std::string> numberFault(const Value& value, const char* where, std::string_view prefix,
                                       std::string_view name, Range range) {
  bool negative = false;
  switch (value.kind) {
    case Kind::Absent:
      return fault(where, prefix, name, "eksik");
    case Kind::Number:
      // JSON built in memory can hold NaN or infinity. NaN has to be caught here, because `NaN <
      // 0` is false and it would pass as not negative.
      if (!std::isfinite(value.number)) return fault(where, prefix, name, "bir sayı değil");
      negative = value.number < 0;
      break;
    case Kind::Text:
      if (!isDecimalText(value.text)) return fault(where, prefix, name, "bir sayı değil");
      // The sign is read from the text and not from a converted double: "-1e-400" is within the
      // size limits, yet as a double it would become zero and pass for not negative.
      negative = negativeText(value.text);
      break;
    default:
      return fault(where, prefix, name, "bir sayı değil");
  }
  if (range == Range::NotNegative && negative) return fault(where, prefix, name, "sıfırdan küçük olamaz");
  return std::nullopt;
}

// A score is out of 100, or null for a shift whose product record was incomplete.
std::optional<std::string> scoreFault(const Value& value, const char* where, std::string_view path) {
  if (value.kind == Kind::Absent) return fault(where, path, "eksik");
  if (value.kind == Kind::Null) return std::nullopt;
  // Unlike the amounts, a score is not accepted as decimal text: 80 passes, "80" is a fault.
  if (value.kind != Kind::Number || !std::isfinite(value.number)) return fault(where, path, "bir sayı değil");
  if (value.number < 0 || value.number > 100) return fault(where, path, "0 ile 100 arasında olmalı");
  return std::nullopt;
}

std::optional<std::string> optionalTextFault(const Value& value, const char* where, std::string_view path) {
  // Null is refused: a shift without such a text leaves the member out.
  if (value.kind == Kind::Absent || value.kind == Kind::Text) return std::nullopt;
  return fault(where, path, "bir metin olmalı");
}

// --- summaries -------------------------------------------------------------------

constexpr std::array<std::string_view, 12> kSummaryMembers = {"inputKg",  "wholeKg", "backlessKg", "purchase",
                                                              "revenue",  "labor",   "expense",    "profit",
                                                              "yieldGap", "score",   "customer",   "crew"};
// These constants index kSummaryMembers and the values array alike, so reordering the names means
// changing them too. The first two are counts that end a range, the others positions; that is why
// kAmounts and kYieldGap are both 8, one past the last amount and the place of the member after
// it.
constexpr std::size_t kKilograms = 3;  // the first three members
constexpr std::size_t kAmounts = 8;    // the first eight members
constexpr std::size_t kYieldGap = 8;
constexpr std::size_t kScore = 9;
constexpr std::size_t kCustomer = 10;
constexpr std::size_t kCrew = 11;

using SummaryValues = std::array<Value, kSummaryMembers.size()>;

std::optional<std::string> summaryFault(const SummaryValues& values) {
  for (std::size_t i = 0; i < kAmounts; ++i) {
    const auto range = i < kKilograms ? Range::NotNegative : Range::AnySign;
    if (auto found = numberFault(values[i], kSummary, "", kSummaryMembers[i], range)) return found;
  }
  // Absent and null are both let through before numberFault, which would refuse either one.
  const auto& gap = values[kYieldGap];
  if (gap.kind != Kind::Absent && gap.kind != Kind::Null) {
    if (auto found = numberFault(gap, kSummary, "", kSummaryMembers[kYieldGap], Range::AnySign)) return found;
  }
  if (auto found = scoreFault(values[kScore], kSummary, kSummaryMembers[kScore])) return found;
  for (const auto i : {kCustomer, kCrew}) {
    if (auto found = optionalTextFault(values[i], kSummary, kSummaryMembers[i])) return found;
  }
  return std::nullopt;
}

// Position of `name` in kSummaryMembers, or -1 for a member that is not checked; SummaryReader
// drops the value that follows a -1.
int summaryMemberIndex(std::string_view name) {
  for (std::size_t i = 0; i < kSummaryMembers.size(); ++i) {
    if (kSummaryMembers[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// Collects the checked members of a summary's text as it is read; nested values are skipped.
class SummaryReader final : public nlohmann::json_sax<json> {
 public:
  // Meaningful only after sax_parse has returned true; a text that breaks off halfway leaves it
  // partly filled. When a name occurs twice, the later value overwrites the earlier.
  SummaryValues values;
  // Whether the outermost value is an object; stays false for texts such as `5` or `[1]`, which
  // are valid JSON but no summary.
  bool object = false;

  bool null() override { return take({Kind::Null, 0, {}}); }
  bool boolean(bool) override { return take({Kind::Other, 0, {}}); }
  bool number_integer(number_integer_t value) override { return take({Kind::Number, static_cast<double>(value), {}}); }
  bool number_unsigned(number_unsigned_t value) override {
    return take({Kind::Number, static_cast<double>(value), {}});
  }
  bool number_float(number_float_t value, const string_t&) override { return take({Kind::Number, value, {}}); }
  // Does not go through take(), which would need a finished Value: a text outside the checked
  // members is thus never copied.
  bool string(string_t& value) override {
    // Copied, never moved: the reader keeps reusing its buffer for the texts that follow.
    if (depth_ == 1 && member_ >= 0) values[static_cast<std::size_t>(member_)] = {Kind::Text, 0, value};
    return true;
  }
  bool binary(binary_t&) override { return take({Kind::Other, 0, {}}); }
  // The value is recorded before the depth grows, while it still counts as a direct member. For
  // `{"crew":{"profit":5}}`, crew is met at depth 1 and becomes Other; profit and 5 are met at
  // depth 2 and are ignored, so the nested profit is not mistaken for the summary's own.
  bool start_object(std::size_t) override {
    if (depth_ == 0) object = true;
    take({Kind::Other, 0, {}});
    ++depth_;
    return true;
  }
  // Names deeper down leave member_ alone; only the summary's direct members may choose a slot.
  bool key(string_t& name) override {
    if (depth_ == 1) member_ = summaryMemberIndex(name);
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  // An outermost array also raises the depth to 1, but no name is read at that depth, so member_
  // stays -1 and its elements are not recorded.
  bool start_array(std::size_t) override {
    take({Kind::Other, 0, {}});
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  // Returning false makes sax_parse return false instead of throwing. Numbers too large for a
  // double, such as 1e999, come here as well and count as invalid text.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Keeps a value only when it belongs directly to a checked member; returns true in either case,
  // since false would stop the parse.
  bool take(Value value) {
    if (depth_ == 1 && member_ >= 0) values[static_cast<std::size_t>(member_)] = std::move(value);
    return true;
  }

  // Objects and arrays open at this moment: 0 outside the outermost value, 1 among the summary's
  // own members.
  int depth_ = 0;
  int member_ = -1;
};

// --- payloads --------------------------------------------------------------------

// Member `name` of `parent` when it is an object; else the fault naming `path`.
std::optional<std::string> objectMember(const json& parent, const char* name, std::string_view path,
                                        const json*& found) {
  const auto member = parent.find(name);
  if (member == parent.end()) return fault(kPayload, path, "eksik");
  if (!member->is_object()) return fault(kPayload, path, "bir nesne olmalı");
  // Set only when no fault is returned, and pointing into `parent`, so it is good only as long as
  // the payload lives unchanged.
  found = &*member;
  return std::nullopt;
}

// `prefix` carries its closing dot, because fault joins it to the name as it stands.
std::optional<std::string> numberMembers(const json& parent, std::string_view prefix,
                                         std::initializer_list<const char*> names, Range range) {
  for (const char* name : names) {
    if (auto found = numberFault(memberOf(parent, name), kPayload, prefix, name, range)) return found;
  }
  return std::nullopt;
}

std::optional<std::string> rowsFault(const json& result) {
  const auto rows = result.find("rows");
  if (rows == result.end()) return fault(kPayload, "result.rows", "eksik");
  if (!rows->is_array()) return fault(kPayload, "result.rows", "bir liste olmalı");
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const auto& row = (*rows)[i];
    const std::string path = "result.rows[" + std::to_string(i) + "]";
    if (!row.is_object()) return fault(kPayload, path, "bir nesne olmalı");
    for (const char* name : {"expected", "entered"}) {
      // Null is a weight left open and passes, but the member has to be there: `{"expected":12}`
      // as first row gives `içerikteki "result.rows[0].entered" eksik`. An empty list of rows
      // passes.
      const auto value = memberOf(row, name);
      if (value.kind == Kind::Null) continue;
      if (auto found = numberFault(value, kPayload, path + ".", name, Range::NotNegative)) return found;
    }
  }
  return std::nullopt;
}

std::optional<std::string> correctionsFault(const json& payload) {
  const auto corrections = payload.find("corrections");
  // A shift whose purchase was never corrected has no such member, so its absence is no fault.
  if (corrections == payload.end()) return std::nullopt;
  if (!corrections->is_array()) return fault(kPayload, "corrections", "bir liste olmalı");
  for (std::size_t i = 0; i < corrections->size(); ++i) {
    const auto& correction = (*corrections)[i];
    const std::string path = "corrections[" + std::to_string(i) + "]";
    if (!correction.is_object()) return fault(kPayload, path, "bir nesne olmalı");
    // The corrected prices cannot be below zero, whereas the totals that follow may be, a loss
    // being a negative profit.
    if (auto found = numberMembers(correction, path + ".", {"wholePurchasePerKg", "backlessPurchasePerKg"},
                                   Range::NotNegative)) {
      return found;
    }
    if (auto found =
            numberMembers(correction, path + ".", {"previousPurchase", "purchase", "profit"}, Range::AnySign)) {
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace

// Moves `at` through the text once, part by part, and accepts only if it ends exactly at the end.
// Spaces, a leading plus and a decimal comma are therefore refused.
bool isDecimalText(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  const auto digitsFrom = [&] {
    const std::size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return static_cast<long>(at - first);
  };
  const long whole = digitsFrom();
  long fraction = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    fraction = digitsFrom();
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "-" and "." do not.
  if (whole + fraction == 0) return false;
  long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    const std::size_t first = at;
    // A seventh exponent digit is left unread and then fails the end test below, which also keeps
    // `exponent` under a million, so it cannot overflow.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < kMostExponentDigits) {
      exponent = exponent * 10 + (text[at++] - '0');
    }
    if (at == first) return false;
    if (negative) exponent = -exponent;
  }
  if (at != text.size()) return false;
  // Counts the digits the number needs when written without exponent. "12.5e-3" has fraction 1 and
  // exponent -3, so 4 places (0.0125). "1e399" needs 400 digits before the point and passes;
  // "1e400" needs 401 and is refused. Zeros count too, so "0e400" is refused.
  const long places = fraction - exponent;
  return places <= kMostDigits && whole + fraction - places <= kMostDigits;
}

std::optional<std::string> recordSummaryFault(const json& summary) {
  if (!summary.is_object()) return std::string("özet bir nesne değil");
  SummaryValues values;
  for (std::size_t i = 0; i < kSummaryMembers.size(); ++i) values[i] = memberOf(summary, kSummaryMembers[i]);
  return summaryFault(values);
}

std::optional<std::string> recordSummaryTextFault(std::string_view summaryJson) {
  SummaryReader reader;
  // Tested before `object`, since a broken text may have opened an object before it failed.
  if (!json::sax_parse(summaryJson, &reader)) return std::string("özet geçerli bir JSON metni değil");
  if (!reader.object) return std::string("özet bir nesne değil");
  return summaryFault(reader.values);
}

std::optional<std::string> recordPayloadFault(const json& payload) {
  if (!payload.is_object()) return std::string("içerik bir nesne değil");
  for (const char* name : {"customer", "crew", "note"}) {
    if (auto found = optionalTextFault(memberOf(payload, name), kPayload, name)) return found;
  }
  // Null until objectMember reports no fault; the early return on a fault is what makes using the
  // pointer afterwards valid. The other section pointers below work the same way.
  const json* typed = nullptr;
  if (auto found = objectMember(payload, "typed", "typed", typed)) return found;
  if (auto found = optionalTextFault(memberOf(*typed, "wholeKg"), kPayload, "typed.wholeKg")) return found;
  if (auto found = optionalTextFault(memberOf(*typed, "backlessKg"), kPayload, "typed.backlessKg")) return found;
  const json* amounts = nullptr;
  if (auto found = objectMember(*typed, "amounts", "typed.amounts", amounts)) return found;
  // The labels are free and are only used to name a fault. The amounts have to be texts but need
  // not be numbers, and an empty object passes.
  for (const auto& [label, text] : amounts->items()) {
    if (!text.is_string()) return fault(kPayload, "typed.amounts." + label, "bir metin olmalı");
  }
  // Only has to be there and be an object; its members are not looked at.
  const json* standards = nullptr;
  if (auto found = objectMember(payload, "standards", "standards", standards)) return found;

  const json* result = nullptr;
  if (auto found = objectMember(payload, "result", "result", result)) return found;
  if (auto found = numberMembers(*result, "result.", {"wholeKg", "backlessKg", "inputKg"}, Range::NotNegative)) {
    return found;
  }
  if (auto found =
          numberMembers(*result, "result.", {"purchase", "revenue", "labor", "expense", "profit"}, Range::AnySign)) {
    return found;
  }
  const json* prices = nullptr;
  if (auto found = objectMember(*result, "prices", "result.prices", prices)) return found;
  if (auto found =
          numberMembers(*prices, "result.prices.",
                        {"wholePurchasePerKg", "wholeSalesPerKg", "backlessPurchasePerKg", "backlessSalesPerKg"},
                        Range::NotNegative)) {
    return found;
  }
  const json* month = nullptr;
  if (auto found = objectMember(*result, "month", "result.month", month)) return found;
  if (auto found = numberMembers(*month, "result.month.", {"expenses", "labor", "targetKg", "loadPerKg", "laborPerKg"},
                                 Range::AnySign)) {
    return found;
  }
  if (auto found = rowsFault(*result)) return found;
  if (auto found = scoreFault(memberOf(*result, "score"), kPayload, "result.score")) return found;
  return correctionsFault(payload);
}

}  // namespace verimora

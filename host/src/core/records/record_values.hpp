#pragma once

// The values of a saved shift that the program computes with, checked in one place: the record
// commands, the backup reader and the month sums all refuse or set aside a record by these rules.
// Numbers are decimal texts as DecimalSum reads them, or finite JSON numbers.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace verimora {

// Nothing for a summary the lists and sums can use, else a short Turkish phrase naming the field
// and its fault: `özetteki "wholeKg" bir sayı değil`. Checked: the kilograms (inputKg, wholeKg,
// backlessKg; none below zero), the money (purchase, revenue, labor, expense, profit; any sign),
// yieldGap (absent, null or a number: summaries saved before it was kept lack it), score (null or
// a JSON number from 0 to 100), customer and crew (texts when present). Other members are free.
std::optional<std::string> recordSummaryFault(const nlohmann::json& summary);

// The same as recordSummaryFault for a summary kept as JSON text, read without building values so
// that a year of summaries is checked cheaply; text that is not one JSON value is a fault too.
std::optional<std::string> recordSummaryTextFault(std::string_view summaryJson);

// Nothing for a payload the record page can show and value, else a short Turkish phrase naming the
// field: `içerikteki "result.prices.wholeSalesPerKg" bir sayı değil`. Checked: the texts typed
// (typed.amounts an object of texts), standards an object, the result's weights (none below zero)
// and money, its prices (none below zero) and month figures, its rows' expected and entered
// kilograms (null or not below zero), its score, and every purchase correction's prices and money.
std::optional<std::string> recordPayloadFault(const nlohmann::json& payload);

// Whether `text` is a decimal text that DecimalSum adds: an optional minus, digits with an optional
// point, an optional exponent of at most six digits, within DecimalSum's size limits.
bool isDecimalText(std::string_view text);

}  // namespace verimora

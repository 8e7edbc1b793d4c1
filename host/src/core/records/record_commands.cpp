#include "records/record_commands.hpp"

#include "records/record_values.hpp"
#include "text/decimal_sum.hpp"
#include "text/turkish_order.hpp"
#include "text/utf8_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace verimora {

bool isRecordId(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool isIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  const std::array<std::pair<std::size_t, std::size_t>, 3> fields{{{0, 4}, {5, 2}, {8, 2}}};
  for (std::size_t f = 0; f < fields.size(); ++f) {
    for (std::size_t i = fields[f].first; i < fields[f].first + fields[f].second; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
      parts[f] = parts[f] * 10 + (text[i] - '0');
    }
  }
  const int year = parts[0];
  const int month = parts[1];
  const int day = parts[2];
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool isShift(std::string_view text) { return text == "Gündüz" || text == "Akşam" || text == "Gece" || text == "Diğer"; }

namespace {

// A text argument checked by `valid`; throws the text to reject with.
std::string textArgument(const nlohmann::json& args, const char* name, const char* label,
                         bool (*valid)(std::string_view), const char* expected) {
  const auto value = args.find(name);
  if (value == args.end()) throw std::invalid_argument(std::string(label) + " (\"" + name + "\") eksik");
  if (!value->is_string() || !valid(value->get_ref<const std::string&>())) {
    throw std::invalid_argument(std::string(label) + " (\"" + name + "\") " + expected);
  }
  return value->get<std::string>();
}

std::string idArgument(const nlohmann::json& args) {
  return textArgument(args, "id", "Kayıt kimliği", isRecordId, "bir UUID olmalı");
}

std::string dateArgument(const nlohmann::json& args, const char* name) {
  return textArgument(args, name, "Tarih", isIsoDate, "yyyy-aa-gg biçiminde gerçek bir gün olmalı");
}

// An argument that must be a JSON object; throws the text to reject with.
const nlohmann::json& objectArgument(const nlohmann::json& args, const char* name, const char* label) {
  const auto value = args.find(name);
  if (value == args.end()) throw std::invalid_argument(std::string(label) + " (\"" + name + "\") eksik");
  if (!value->is_object()) throw std::invalid_argument(std::string(label) + " (\"" + name + "\") bir nesne olmalı");
  return *value;
}

nlohmann::json fullRecordJson(const StoredRecord& record) {
  nlohmann::json json = {{"id", record.id},
                         {"date", record.date},
                         {"shift", record.shift},
                         {"createdAt", record.createdAt},
                         {"summary", record.summary()},
                         {"payload", record.payload},
                         {"version", recordVersion(record.payload)}};
  if (record.waiting) json["waiting"] = true;
  return json;
}

// A record's date and shift, as refusals and the unreadable list name it.
std::string recordPlace(std::string_view date, std::string_view shift) {
  return std::string(date) + " " + std::string(shift);
}

// `value` as a JSON text, written by hand: a listing quotes four texts for each of a year's
// records, and building a value for each costs as much as checking the summaries.
void appendQuoted(std::string& text, const std::string& value) {
  if (!isUtf8(value)) {
    text += nlohmann::json(value).dump();  // refuses the text with its own reason
    return;
  }
  text += '"';
  for (const char c : value) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      text += escaped;
    } else {
      text += c;
    }
  }
  text += '"';
}

// A year of summaries is written straight from the stored texts: building it as values costs
// several times more than the database read. A summary the program cannot compute with is still
// listed, marked with the reason, so that one bad record never hides the others.
// `payloads` (record id → payload JSON text) adds each named record's payload to its entry.
std::string listedRecordsText(const std::vector<ListedRecord>& records,
                              const std::map<std::string, std::string>& payloads = {}) {
  std::string text = "[";
  std::size_t summaryBytes = 0;
  for (const auto& record : records) summaryBytes += record.summaryJson.size();
  text.reserve(summaryBytes + records.size() * 160);
  for (const auto& record : records) {
    if (text.size() > 1) text += ',';
    text += "{\"id\":";
    appendQuoted(text, record.id);
    text += ",\"date\":";
    appendQuoted(text, record.date);
    text += ",\"shift\":";
    appendQuoted(text, record.shift);
    text += ",\"createdAt\":";
    appendQuoted(text, record.createdAt);
    text += ",\"summary\":";
    const auto fault = recordSummaryTextFault(record.summaryJson);
    if (!fault) {
      text += record.summaryJson;
    } else {
      // Text that is not JSON would break the whole answer.
      text += nlohmann::json::accept(record.summaryJson) ? record.summaryJson : std::string("null");
      text += ",\"unreadable\":";
      appendQuoted(text, *fault);
    }
    if (!record.plant.empty()) {
      text += ",\"plant\":";
      appendQuoted(text, record.plant);
    }
    if (const auto payload = payloads.find(record.id); payload != payloads.end()) {
      text += ",\"payload\":";
      text += payload->second;
    }
    if (record.waiting) text += ",\"waiting\":true";
    text += '}';
  }
  return text + "]";
}

// Whether the page values the shift's yield gap from its payload: its summary keeps no value it
// can trust (saved before the summary held one, or held one computed through binary fractions).
bool gapValuedFromPayload(const std::string& summaryJson) {
  const auto summary = nlohmann::json::parse(summaryJson, nullptr, false);
  if (!summary.is_object()) return false;
  const auto gap = summary.find("yieldGap");
  if (gap == summary.end()) return true;
  if (gap->is_null()) return false;
  const auto exact = summary.find("yieldGapExact");
  return exact == summary.end() || *exact != true;
}

// The amounts a year report adds up for a month of saved shifts.
struct MonthTotals {
  int shifts = 0;
  std::set<std::string> days;
  DecimalSum inputKg, wholeKg, backlessKg, purchase, revenue, labor, expense, profit;
  // The month score is weighted by processed kilograms; few scores occur, so their kilograms
  // are kept apart and the page multiplies once per score.
  std::map<std::string, DecimalSum> kilogramsByScore;
  // Shifts saved before the yield gap's value was kept, or without a priced product, have none.
  DecimalSum yieldGap;
  int yieldGapShifts = 0;
  // Shifts left out of the sums: {id, date, shift, reason}.
  nlohmann::json unreadable = nlohmann::json::array();
};

// Places a shift's amount is shown with, and so added with: a column of the exported shifts,
// each rounded as shown, then adds up to exactly the month's total.
constexpr int kMoneyPlaces = 2;
constexpr int kKilogramPlaces = 3;

// A checked summary amount, rounded as the page shows it.
std::string shownAmount(const nlohmann::json& value, int places) {
  return roundedDecimalText(value.is_string() ? value.get_ref<const std::string&>() : value.dump(), places);
}

// One readable shift's amounts, rounded; throws std::invalid_argument for what cannot be added.
struct ShiftAmounts {
  std::array<std::string, 8> amounts;  // in the order of kAmountNames
  std::optional<std::string> scoreKey;
  std::optional<std::string> yieldGap;
};

constexpr std::array<const char*, 8> kAmountNames = {"inputKg", "wholeKg", "backlessKg", "purchase",
                                                     "revenue", "labor",   "expense",    "profit"};

ShiftAmounts shiftAmounts(const nlohmann::json& summary) {
  ShiftAmounts shift;
  for (std::size_t i = 0; i < kAmountNames.size(); ++i) {
    shift.amounts[i] = shownAmount(summary.at(kAmountNames[i]), i < 3 ? kKilogramPlaces : kMoneyPlaces);
  }
  const auto score = summary.find("score");
  if (score != summary.end() && score->is_number()) shift.scoreKey = score->dump();
  const auto gap = summary.find("yieldGap");
  if (gap != summary.end() && !gap->is_null()) shift.yieldGap = shownAmount(*gap, kMoneyPlaces);
  return shift;
}

using YearTotals = std::array<MonthTotals, 12>;

void addToYear(YearTotals& months, const ListedRecord& record) {
  auto& month = months.at(static_cast<std::size_t>(std::stoi(record.date.substr(5, 2)) - 1));
  std::optional<std::string> fault;
  ShiftAmounts shift;
  try {
    const auto summary = record.summary();
    fault = recordSummaryFault(summary);
    if (!fault) shift = shiftAmounts(summary);
  } catch (const DocumentError&) {
    fault = "özet geçerli bir JSON metni değil";
  } catch (const std::invalid_argument& error) {
    fault = std::string("özet toplanamadı: ") + error.what();
  }
  if (fault) {
    month.unreadable.push_back({{"id", record.id}, {"date", record.date}, {"shift", record.shift}, {"reason", *fault}});
    return;
  }
  month.shifts += 1;
  month.days.insert(record.date);
  DecimalSum* sums[] = {&month.inputKg, &month.wholeKg, &month.backlessKg, &month.purchase,
                        &month.revenue, &month.labor,   &month.expense,    &month.profit};
  for (std::size_t i = 0; i < kAmountNames.size(); ++i) sums[i]->add(shift.amounts[i]);
  if (shift.scoreKey) month.kilogramsByScore[*shift.scoreKey].add(shift.amounts[0]);
  if (shift.yieldGap) {
    month.yieldGap.add(*shift.yieldGap);
    month.yieldGapShifts += 1;
  }
}

// Adds one plant's months to the months of every plant.
void addPlantYear(YearTotals& into, YearTotals& plant) {
  for (std::size_t index = 0; index < into.size(); ++index) {
    auto& month = into[index];
    auto& added = plant[index];
    month.shifts += added.shifts;
    month.days.insert(added.days.begin(), added.days.end());
    DecimalSum* sums[] = {&month.inputKg, &month.wholeKg, &month.backlessKg, &month.purchase, &month.revenue,
                          &month.labor,   &month.expense, &month.profit,     &month.yieldGap};
    DecimalSum* addedSums[] = {&added.inputKg, &added.wholeKg, &added.backlessKg, &added.purchase, &added.revenue,
                               &added.labor,   &added.expense, &added.profit,     &added.yieldGap};
    for (std::size_t i = 0; i < std::size(sums); ++i) sums[i]->add(addedSums[i]->text());
    for (auto& [score, kilograms] : added.kilogramsByScore) month.kilogramsByScore[score].add(kilograms.text());
    month.yieldGapShifts += added.yieldGapShifts;
    for (const auto& record : added.unreadable) month.unreadable.push_back(record);
  }
}

nlohmann::json yearJson(YearTotals& months) {
  auto answer = nlohmann::json::array();
  for (auto& month : months) {
    auto byScore = nlohmann::json::object();
    for (auto& [score, kilograms] : month.kilogramsByScore) byScore[score] = kilograms.text();
    answer.push_back({{"shifts", month.shifts},
                      {"workedDays", month.days.size()},
                      {"inputKg", month.inputKg.text()},
                      {"wholeKg", month.wholeKg.text()},
                      {"backlessKg", month.backlessKg.text()},
                      {"purchase", month.purchase.text()},
                      {"revenue", month.revenue.text()},
                      {"labor", month.labor.text()},
                      {"expense", month.expense.text()},
                      {"profit", month.profit.text()},
                      {"kilogramsByScore", std::move(byScore)},
                      {"yieldGap", month.yieldGap.text()},
                      {"yieldGapShifts", month.yieldGapShifts},
                      {"unreadable", std::move(month.unreadable)}});
  }
  return answer;
}

// A year of a group's plants is ten thousand shifts: past this many, contiguous parts of them are
// summed at once, each on a thread of its own, and added up in order, so the sums and the order of
// the unreadable stay those of one pass.
constexpr std::size_t kShiftsPerPart = 2500;
constexpr std::size_t kMostParts = 4;

// The records' months by plant; all under "" unless `byPlant`.
std::map<std::string, YearTotals> summedYears(const std::vector<ListedRecord>& records, bool byPlant) {
  const auto sumPart = [&records, byPlant](std::size_t first, std::size_t last) {
    std::map<std::string, YearTotals> years;
    for (std::size_t i = first; i < last; ++i) addToYear(years[byPlant ? records[i].plant : std::string()], records[i]);
    return years;
  };
  const std::size_t parts = std::clamp<std::size_t>(records.size() / kShiftsPerPart, 1, kMostParts);
  const std::size_t size = (records.size() + parts - 1) / parts;
  std::vector<std::future<std::map<std::string, YearTotals>>> others;
  for (std::size_t first = size; first < records.size(); first += size) {
    others.push_back(std::async(std::launch::async, sumPart, first, std::min(first + size, records.size())));
  }
  auto years = sumPart(0, std::min(size, records.size()));
  for (auto& part : others) {
    for (auto& [plant, months] : part.get()) addPlantYear(years[plant], months);
  }
  return years;
}

nlohmann::json totalsByMonthJson(const std::vector<ListedRecord>& records) {
  auto years = summedYears(records, false);
  return yearJson(years[std::string()]);
}

// The year of every plant, and of each plant apart in Turkish order of their names.
nlohmann::json totalsByPlantJson(const std::vector<ListedRecord>& records) {
  auto byPlant = summedYears(records, true);
  std::vector<std::string> names;
  for (const auto& [plant, months] : byPlant) names.push_back(plant);
  sortTurkish(names);
  YearTotals all;
  auto plants = nlohmann::json::array();
  for (const auto& name : names) {
    auto& months = byPlant[name];
    addPlantYear(all, months);
    // Records of one computer belong to no plant: they count in the whole alone.
    if (!name.empty()) plants.push_back({{"plant", name}, {"months", yearJson(months)}});
  }
  return {{"months", yearJson(all)}, {"plants", std::move(plants)}};
}

int yearArgument(const nlohmann::json& args) {
  const auto year = args.find("year");
  if (year == args.end() || !year->is_number_integer() || *year < 1 || *year > 9999) {
    throw std::invalid_argument("Yıl (\"year\") 1 ile 9999 arasında bir tam sayı olmalı");
  }
  return year->get<int>();
}

std::optional<int> optionalMonthArgument(const nlohmann::json& args) {
  const auto month = args.find("month");
  if (month == args.end()) return std::nullopt;
  if (!month->is_number_integer() || *month < 1 || *month > 12) {
    throw std::invalid_argument("Ay (\"month\") 1 ile 12 arasında bir tam sayı olmalı");
  }
  return month->get<int>();
}

// The first day of month `first` and the last of month `last` of `year`, as yyyy-mm-dd.
std::pair<std::string, std::string> monthsBetween(int year, int first, int last) {
  char from[11];
  char to[11];
  std::snprintf(from, sizeof from, "%04d-%02d-01", year, first);
  // Dates compare as text, so the 31st closes every month.
  std::snprintf(to, sizeof to, "%04d-%02d-31", year, last);
  return {from, to};
}

// Whose records a reading covers: this plant's unless it asks for "all".
PlantScope plantsArgument(const nlohmann::json& args) {
  const auto plants = args.find("plants");
  if (plants == args.end()) return PlantScope::ThisPlant;
  if (*plants != "all") throw std::invalid_argument("Tesisler (\"plants\") yalnızca \"all\" olabilir");
  return PlantScope::AllPlants;
}

// The record's values checked before anything is kept; throws the refusal naming the record.
void refuseFaultyRecord(const char* action, std::string_view date, std::string_view shift,
                        const nlohmann::json& summary, const nlohmann::json* payload) {
  auto fault = recordSummaryFault(summary);
  if (!fault && payload != nullptr) fault = recordPayloadFault(*payload);
  if (fault) throw std::invalid_argument(std::string(action) + " (" + recordPlace(date, shift) + "): " + *fault);
}

// Every record command waits on the database, so all of them are background work.
void addRecordCommand(HostCommandTable& table, std::string name, RecordStorage* storage,
                      CommandReply (*command)(RecordStorage&, const nlohmann::json&)) {
  table.add(std::move(name), guardedCommand(storage, command), CommandWork::Background);
}

}  // namespace

void addRecordCommands(HostCommandTable& table, RecordStorage* storage) {
  addRecordCommand(table, "records_save", storage, [](RecordStorage& s, const nlohmann::json& args) {
    const auto id = idArgument(args);
    const auto date = dateArgument(args, "date");
    const auto shift = textArgument(args, "shift", "Vardiya", isShift, "Gündüz, Akşam, Gece veya Diğer olmalı");
    const auto& summary = objectArgument(args, "summary", "Kayıt özeti");
    const auto& payload = objectArgument(args, "payload", "Kayıt içeriği");
    refuseFaultyRecord("Kayıt saklanamadı", date, shift, summary, &payload);
    return CommandReply::resolve(fullRecordJson(s.addRecord(id, date, shift, summary, payload)));
  });
  addRecordCommand(table, "record_get", storage, [](RecordStorage& s, const nlohmann::json& args) {
    const auto record = s.findRecord(idArgument(args));
    return CommandReply::resolve(record ? fullRecordJson(*record) : nlohmann::json(nullptr));
  });
  addRecordCommand(table, "records_list", storage, [](RecordStorage& s, const nlohmann::json& args) {
    const auto from = dateArgument(args, "from");
    const auto to = dateArgument(args, "to");
    if (to < from) return CommandReply::reject("Bitiş tarihi (\"to\") başlangıçtan (\"from\") önce olamaz");
    auto records = s.recordsBetween(from, to, plantsArgument(args));
    // A list that is handed on (an export) must be whole.
    if (const auto shortfall = s.listingShortfall()) return CommandReply::reject(*shortfall);
    return CommandReply::resolveJsonText(listedRecordsText(records));
  });
  addRecordCommand(table, "records_month_totals", storage, [](RecordStorage& s, const nlohmann::json& args) {
    const int year = yearArgument(args);
    const auto month = optionalMonthArgument(args);
    const auto [from, to] = monthsBetween(year, month.value_or(1), month.value_or(12));
    auto totals = totalsByMonthJson(s.summariesBetween(from, to, plantsArgument(args)));
    if (const auto shortfall = s.listingShortfall()) return CommandReply::reject(*shortfall);
    return CommandReply::resolve(month ? std::move(totals[static_cast<std::size_t>(*month) - 1]) : std::move(totals));
  });
  // One month as the month screen shows it, in one answer: its records, with the payloads the
  // page values an older shift's yield gap from, and their sums.
  addRecordCommand(table, "records_month", storage, [](RecordStorage& s, const nlohmann::json& args) {
    const int year = yearArgument(args);
    const auto month = optionalMonthArgument(args);
    if (!month) return CommandReply::reject("Ay (\"month\") eksik");
    const auto [from, to] = monthsBetween(year, *month, *month);
    const auto records = s.recordsBetween(from, to, plantsArgument(args));
    const auto shortfall = s.listingShortfall();
    std::map<std::string, std::string> payloads;
    for (const auto& record : records) {
      if (!gapValuedFromPayload(record.summaryJson)) continue;
      if (const auto full = s.findRecord(record.id)) payloads.emplace(record.id, full->payload.dump());
    }
    auto totals = totalsByMonthJson(records);
    std::string text = "{\"records\":" + listedRecordsText(records, payloads) + ",\"totals\":";
    text += totals[static_cast<std::size_t>(*month) - 1].dump();
    // The server out of reach: only this computer's waiting shifts could be listed, and the page says so.
    if (shortfall) {
      text += ",\"shortfall\":";
      appendQuoted(text, *shortfall);
    }
    return CommandReply::resolveJsonText(std::move(text += '}'));
  });
  addRecordCommand(table, "records_years", storage, [](RecordStorage& s, const nlohmann::json& args) {
    return CommandReply::resolve(s.recordYears(plantsArgument(args)));
  });
  addRecordCommand(table, "records_plants", storage, [](RecordStorage& s, const nlohmann::json&) {
    auto plants = s.recordPlants();
    sortTurkish(plants);
    return CommandReply::resolve(plants);
  });
  // The year report of every plant in one reading: its months and each plant's.
  addRecordCommand(table, "records_year_plants", storage, [](RecordStorage& s, const nlohmann::json& args) {
    const auto [from, to] = monthsBetween(yearArgument(args), 1, 12);
    const auto records = s.summariesBetween(from, to, PlantScope::AllPlants);
    // Only this computer's waiting shifts while the server is away: no plant's year to show.
    if (const auto shortfall = s.listingShortfall()) return CommandReply::reject(*shortfall);
    return CommandReply::resolve(totalsByPlantJson(records));
  });
  addRecordCommand(table, "record_correct_purchase", storage, [](RecordStorage& s, const nlohmann::json& args) {
    const auto id = idArgument(args);
    const auto& correction = objectArgument(args, "correction", "Düzeltme");
    const auto& summary = objectArgument(args, "summary", "Kayıt özeti");
    std::optional<std::int64_t> expectedVersion;
    if (const auto expected = args.find("expectedVersion"); expected != args.end()) {
      if (!expected->is_number_integer() || *expected < 1) {
        return CommandReply::reject("Beklenen sürüm (\"expectedVersion\") 1 ya da daha büyük bir tam sayı olmalı");
      }
      expectedVersion = expected->get<std::int64_t>();
    }
    const auto kept = s.findRecord(id);
    if (!kept) return CommandReply::reject("Kayıt bulunamadı; silinmiş olabilir");
    // The payload as it will be kept; corrections that are not a list are refused by storage.
    auto payload = kept->payload;
    const auto corrections = payload.is_object() ? payload.find("corrections") : payload.end();
    const bool appendable = payload.is_object() && (corrections == payload.end() || corrections->is_array());
    if (appendable) payload["corrections"].push_back(correction);
    refuseFaultyRecord("Kayıt düzeltilemedi", kept->date, kept->shift, summary, appendable ? &payload : nullptr);
    // Checked again inside the write: another computer may correct the shift in between.
    const auto corrected = s.correctRecordPurchase(id, correction, summary, expectedVersion);
    if (!corrected) return CommandReply::reject("Kayıt bulunamadı; silinmiş olabilir");
    return CommandReply::resolve(fullRecordJson(*corrected));
  });
  addRecordCommand(table, "record_delete", storage, [](RecordStorage& s, const nlohmann::json& args) {
    return CommandReply::resolve(s.removeRecord(idArgument(args)));
  });
}

}  // namespace verimora

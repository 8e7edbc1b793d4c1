/*
 * Registers the record commands and checks their JSON arguments before the storage is called. The
 * argument helpers throw std::invalid_argument with the user's text at the first argument that is
 * missing or malformed, so a bad request changes nothing. Results go back as JSON values, except
 * the list, which is assembled as text.
 */
#include "core/record_commands.hpp"

#include <array>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace verimora {

// Checks the form alone: dashes at positions 8, 13, 18 and 23, hex digits elsewhere. Version and
// variant digits are not looked at.
bool isRecordId(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // The cast matters for non-ASCII bytes: a negative char passed to isxdigit is undefined
    // behaviour.
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// The size is tested first, which makes the fixed positions read below valid. "2023-02-29" passes
// the form check, becomes 2023, 2 and 29, and fails at the end because February 2023 has 28 days.
bool isIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  // Start and length of the year, month and day within the text.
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
  // The month must be within 1 to 12 before it is used as an index into the table of days.
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  // 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// An exact comparison of bytes: another letter case or a surrounding space is refused.
bool isShift(std::string_view text) { return text == "Gündüz" || text == "Akşam" || text == "Gece" || text == "Diğer"; }

namespace {

// A text argument checked by `valid`; throws the text to reject with.
std::string textArgument(const nlohmann::json& args, const char* name, const char* label,
                         bool (*valid)(std::string_view), const char* expected) {
  const auto value = args.find(name);
  if (value == args.end()) throw std::invalid_argument(std::string(label) + " (\"" + name + "\") eksik");
  // The type is tested first, since get_ref throws its own error for a value that is not a string.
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
  // The returned reference points into `args`, so it may be used only while `args` lives.
  const auto value = args.find(name);
  if (value == args.end()) throw std::invalid_argument(std::string(label) + " (\"" + name + "\") eksik");
  if (!value->is_object()) throw std::invalid_argument(std::string(label) + " (\"" + name + "\") bir nesne olmalı");
  return *value;
}

// The full form, payload included, for replies about a single record; the list leaves the payload
// out.
nlohmann::json fullRecordJson(const StoredRecord& record) {
  return {{"id", record.id},
          {"date", record.date},
          {"shift", record.shift},
          {"createdAt", record.createdAt},
          {"summary", record.summary()},
          {"payload", record.payload}};
}

// A year of summaries is written straight from the stored texts: building it as values costs
// several times more than the database read.
std::string listedRecordsText(const std::vector<ListedRecord>& records) {
  // No records gives "[]". A size above 1 means that an element already follows the bracket, so a
  // comma is due.
  std::string text = "[";
  for (const auto& record : records) {
    if (text.size() > 1) text += ',';
    // The other fields go through dump(), which quotes and escapes them. summaryJson is inserted
    // as it stands, so it must already be valid JSON or the whole reply breaks.
    text += "{\"id\":" + nlohmann::json(record.id).dump() + ",\"date\":" + nlohmann::json(record.date).dump() +
            ",\"shift\":" + nlohmann::json(record.shift).dump() +
            ",\"createdAt\":" + nlohmann::json(record.createdAt).dump() + ",\"summary\":" + record.summaryJson + "}";
  }
  return text + "]";
}

// Every record command waits on the database, so all of them are background work.
void addRecordCommand(HostCommandTable& table, std::string name, RecordStorage* storage,
                      CommandReply (*command)(RecordStorage&, const nlohmann::json&)) {
  // The commands are plain function pointers, so the lambdas below cannot capture anything; the
  // storage reaches them as a parameter.
  table.add(std::move(name), guardedCommand(storage, command), CommandWork::Background);
}

}  // namespace

void addRecordCommands(HostCommandTable& table, RecordStorage* storage) {
  addRecordCommand(table, "records_save", storage, [](RecordStorage& s, const nlohmann::json& args) {
    // The checks run in this order, so with several bad arguments the first one here decides the
    // error text.
    const auto id = idArgument(args);
    const auto date = dateArgument(args, "date");
    const auto shift = textArgument(args, "shift", "Vardiya", isShift, "Gündüz, Akşam, Gece veya Diğer olmalı");
    const auto& summary = objectArgument(args, "summary", "Kayıt özeti");
    const auto& payload = objectArgument(args, "payload", "Kayıt içeriği");
    return CommandReply::resolve(fullRecordJson(s.addRecord(id, date, shift, summary, payload)));
  });
  addRecordCommand(table, "record_get", storage, [](RecordStorage& s, const nlohmann::json& args) {
    const auto record = s.findRecord(idArgument(args));
    // An unknown id is answered with null rather than a rejection.
    return CommandReply::resolve(record ? fullRecordJson(*record) : nlohmann::json(nullptr));
  });
  addRecordCommand(table, "records_list", storage, [](RecordStorage& s, const nlohmann::json& args) {
    const auto from = dateArgument(args, "from");
    const auto to = dateArgument(args, "to");
    // Comparing the texts compares the days, because both have passed the fixed-width, year-first
    // check: "2024-02-01" sorts before "2024-10-01". Equal dates are allowed and ask for a single
    // day.
    if (to < from) return CommandReply::reject("Bitiş tarihi (\"to\") başlangıçtan (\"from\") önce olamaz");
    // The list is JSON text already, so it takes the reply meant for text; resolve() is given JSON
    // values elsewhere.
    return CommandReply::resolveJsonText(listedRecordsText(s.recordsBetween(from, to)));
  });
  addRecordCommand(table, "records_years", storage,
                   [](RecordStorage& s, const nlohmann::json&) { return CommandReply::resolve(s.recordYears()); });
  addRecordCommand(table, "record_correct_purchase", storage, [](RecordStorage& s, const nlohmann::json& args) {
    const auto id = idArgument(args);
    const auto& correction = objectArgument(args, "correction", "Düzeltme");
    const auto& summary = objectArgument(args, "summary", "Kayıt özeti");
    const auto corrected = s.correctRecordPurchase(id, correction, summary);
    // Unlike record_get, an unknown id is a rejection here, since the correction was not made.
    if (!corrected) return CommandReply::reject("Kayıt bulunamadı; silinmiş olabilir");
    return CommandReply::resolve(fullRecordJson(*corrected));
  });
  addRecordCommand(table, "record_delete", storage, [](RecordStorage& s, const nlohmann::json& args) {
    // The storage's answer is passed on, so a record that was not there is a normal result and not
    // an error.
    return CommandReply::resolve(s.removeRecord(idArgument(args)));
  });
}

}  // namespace verimora

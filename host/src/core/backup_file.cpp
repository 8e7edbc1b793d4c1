/*
 * Reads, checks, describes and writes backup documents. Reading goes from the file's bytes through
 * size, UTF-8 and JSON checks to the header, then the product values, scenarios and records, and
 * the first fault found throws a BackupError with a Turkish reason. Writing assembles the document
 * as text, in a layout the reading side accepts, and puts it in place through a temporary file.
 * The functions share no state, so their results depend on their arguments and, for the file
 * functions, on the disk.
 */
#include "core/backup_file.hpp"

#include "core/record_commands.hpp"
#include "core/record_values.hpp"
#include "core/scenario_commands.hpp"
#include "core/utf8_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>

namespace verimora {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Marked as not returning, so callers can use an iterator or value right after the test that would
// refuse it.
[[noreturn]] void refuse(const std::string& reason) { throw BackupError(reason); }

// Takes exactly `count` digits and, unlike the usual number parsers, no sign or space. Running
// past the end gives false. "07" goes 0, then 0 * 10 + 7 = 7. After a false result `value` may
// hold part of the number.
bool digitsAt(std::string_view text, std::size_t from, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// The reference points into `object`, so it lasts only as long as the document does. `where` is
// the start of the message, naming the item at fault.
const json& member(const json& object, const char* name, const std::string& where) {
  const auto found = object.find(name);
  if (found == object.end()) refuse(where + "\"" + name + "\" eksik");
  return *found;
}

// `valid` is a plain function pointer, so a lambda passed here cannot capture anything.
std::string textMember(const json& object, const char* name, const std::string& where, bool (*valid)(std::string_view),
                       const char* expected) {
  const auto& value = member(object, name, where);
  // The type is tested first because taking a string reference from another JSON type throws the
  // library's own exception, not a BackupError.
  if (!value.is_string() || !valid(value.get_ref<const std::string&>())) {
    refuse(where + "\"" + name + "\" " + expected);
  }
  return value.get<std::string>();
}

const json& objectMember(const json& object, const char* name, const std::string& where) {
  const auto& value = member(object, name, where);
  if (!value.is_object()) refuse(where + "\"" + name + "\" bir nesne olmalı");
  return value;
}

// `label` names the section inside a sentence, `title` at its start.
const json& listMember(const json& document, const char* name, const char* label, const char* title) {
  const auto found = document.find(name);
  if (found == document.end()) refuse(std::string("Yedekte ") + label + " bölümü (\"" + name + "\") eksik");
  if (!found->is_array()) refuse(std::string(title) + " (\"" + name + "\") bir liste olmalı");
  return *found;
}

constexpr const char* kUuid = "bir UUID olmalı";
constexpr const char* kTimestamp = "geçerli bir UTC tarih ve saati olmalı (yyyy-aa-ggTss:dd:snZ)";

std::vector<StoredScenario> readScenarios(const json& document) {
  std::vector<StoredScenario> scenarios;
  std::set<std::string> ids;
  std::set<std::string> names;
  std::size_t position = 0;
  for (const auto& item : listMember(document, "scenarios", "senaryolar", "Senaryolar")) {
    // Raised before use, so messages count from 1 as a user would.
    const std::string where = std::to_string(++position) + ". senaryo: ";
    if (!item.is_object()) refuse(where + "bir nesne olmalı");
    // Braces evaluate their members from left to right, so a scenario with several faults is
    // refused for its id first, then name, time and payload.
    StoredScenario scenario{
        textMember(item, "id", where, isRecordId, kUuid),
        textMember(item, "name", where, isScenarioName,
                   "baştaki ve sondaki boşluklar olmadan 1 ile 60 karakter arasında olmalı"),
        textMember(item, "updatedAt", where, isUtcTimestamp, kTimestamp),
        objectMember(item, "payload", where),
    };
    if (!ids.insert(scenario.id).second)
      refuse(where + "\"" + scenario.id + "\" kimliği dosyada birden çok kez geçiyor");
    // Names are compared byte by byte: two that differ only in letter case count as different.
    if (!names.insert(scenario.name).second) {
      refuse(where + "\"" + scenario.name + "\" adı dosyada birden çok kez geçiyor");
    }
    scenarios.push_back(std::move(scenario));
  }
  return scenarios;
}

std::vector<StoredRecord> readRecords(const json& document) {
  std::vector<StoredRecord> records;
  std::set<std::string> ids;
  std::size_t position = 0;
  for (const auto& item : listMember(document, "records", "üretim kayıtları", "Üretim kayıtları")) {
    const std::string where = std::to_string(++position) + ". kayıt: ";
    if (!item.is_object()) refuse(where + "bir nesne olmalı");
    StoredRecord record;
    record.id = textMember(item, "id", where, isRecordId, kUuid);
    record.date = textMember(item, "date", where, isIsoDate, "yyyy-aa-gg biçiminde gerçek bir gün olmalı");
    record.shift = textMember(item, "shift", where, isShift, "Gündüz, Akşam, Gece veya Diğer olmalı");
    record.createdAt = textMember(item, "createdAt", where, isUtcTimestamp, kTimestamp);
    const auto& summary = objectMember(item, "summary", where);
    record.payload = objectMember(item, "payload", where);
    // Comes before the summary and payload checks, so a repeated record is refused without
    // examining its contents.
    if (!ids.insert(record.id).second) refuse(where + "\"" + record.id + "\" kimliği dosyada birden çok kez geçiyor");
    // A record the program cannot compute with would spoil its month's reports once restored.
    auto fault = recordSummaryFault(summary);
    if (!fault) fault = recordPayloadFault(record.payload);
    if (fault) {
      // Date and shift have passed their checks by now, so the message can name the record by them
      // as well as by its position.
      refuse(std::to_string(position) + ". kayıt (" + record.date + " " + record.shift + "): " + *fault);
    }
    // The summary is kept as text while the payload stays a value; backupDocumentText later
    // inserts this text unchanged.
    record.summaryJson = summary.dump();
    records.push_back(std::move(record));
  }
  return records;
}

std::map<std::string, json> readValues(const json& document) {
  const auto found = document.find("values");
  if (found == document.end()) refuse("Yedekte ürün değerleri bölümü (\"values\") eksik");
  if (!found->is_object()) refuse("Ürün değerleri (\"values\") bir nesne olmalı");
  std::map<std::string, json> values;
  for (const auto& [key, value] : found->items()) {
    // An unknown key is refused, not skipped, so a restore cannot silently drop part of what the
    // file holds.
    if (std::find(kBackupValueKeys.begin(), kBackupValueKeys.end(), key) == kBackupValueKeys.end()) {
      refuse("Ürün değerlerinde bilinmeyen bölüm: \"" + key + "\"");
    }
    // Null is how backupDocumentText writes a value that was not stored. Leaving the key out here
    // restores that same absence.
    if (value.is_null()) continue;
    if (!value.is_object()) refuse("Ürün değeri \"" + key + "\" bir nesne olmalı");
    values.emplace(key, value);
  }
  return values;
}

// The JSON library adds the surrounding quotes and escapes what needs it, so a"b is written as
// "a\"b". It throws when the text is not valid UTF-8.
void appendQuoted(std::string& out, std::string_view text) { out += json(text).dump(); }

// A rename is recorded in the folder, so flushing the file alone does not make its new name
// survive a power loss. Errors are passed over because the complete file is already in place by
// then.
void flushFolder(const fs::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

std::string systemReason(int error) { return std::strerror(error); }

// Finds where a parse stopped, without building values: only the failure's place is kept.
class ParseFailure final : public nlohmann::json_sax<json> {
 public:
  std::size_t position = 0;
  std::string token;

  // Returning true lets the parse go on; the values themselves are dropped.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // `at` counts the bytes read up to the failure and `last` is the text of the token being read.
  // Returning false ends the parse.
  bool parse_error(std::size_t at, const std::string& last, const nlohmann::detail::exception&) override {
    position = at;
    token = last;
    return false;
  }
};

// The refusal of a document holding a number too large to read, quoting it with its line. Read a
// second time only on this rare path.
std::string tooLargeNumberReason(std::string_view text) {
  ParseFailure failure;
  // The result is not looked at: this text has already failed to parse, and only the recorded
  // place matters.
  json::sax_parse(text, &failure);
  const auto before = text.substr(0, std::min(failure.position, text.size()));
  const auto line = std::count(before.begin(), before.end(), '\n') + 1;
  // Number tokens are plain ASCII, so cutting at 40 bytes cannot split a character. A 1 followed
  // by 400 zeros is quoted as its first 40 digits and an ellipsis.
  std::string number = failure.token.substr(0, 40);
  if (failure.token.size() > 40) number += "…";
  return "Dosya okunamadı: " + std::to_string(line) + ". satırdaki " + number +
         " sayısı okunamayacak kadar büyük; dosyayı bu program yazmamış ya da dosya değiştirilmiş olabilir";
}

}  // namespace

// The length test comes first, since it makes the fixed positions 10, 13 and 16 valid to read.
bool isUtcTimestamp(std::string_view text) {
  // yyyy-mm-ddThh:mm:ss[.f+]Z
  if (text.size() < 20 || text.back() != 'Z' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
  if (!isIsoDate(text.substr(0, 10))) return false;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (!digitsAt(text, 11, 2, hour) || !digitsAt(text, 14, 2, minute) || !digitsAt(text, 17, 2, second)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  // What stands between the seconds and the final Z. "2026-12-14T08:30:15Z" has 20 characters and
  // leaves nothing; with ".345" it has 24 and leaves those four. A lone "." is refused below for
  // having no digit.
  const auto rest = text.substr(19, text.size() - 20);
  if (rest.empty()) return true;
  if (rest.size() < 2 || rest.front() != '.') return false;
  return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The cheap checks on size, blank text and encoding run before the parse, which builds the whole
// document in memory.
BackupContents readBackup(std::string_view text) {
  if (text.size() > kMaxBackupBytes) refuse("Yedek dosyası çok büyük (en çok 200 MB)");
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) refuse("Yedek dosyası boş");
  if (!isUtf8(text)) refuse("Yedek dosyası geçerli UTF-8 metin değil");
  json document;
  try {
    // The handler for out_of_range must stay ahead of the one for json::exception, its base class,
    // which would otherwise catch both.
    document = json::parse(text);
  } catch (const json::out_of_range&) {
    // Valid JSON whose number no double holds; said apart from a damaged file.
    refuse(tooLargeNumberReason(text));
  } catch (const json::exception&) {
    refuse("Dosya okunamadı: geçerli bir JSON belgesi değil; bozulmuş ya da başka türde bir dosya olabilir");
  }
  const auto format = document.is_object() ? document.find("format") : document.end();
  if (!document.is_object() || format == document.end() || *format != kBackupFormat) {
    refuse("Bu dosya bir Verimora PRO yedeği değil");
  }
  const auto version = document.find("formatVersion");
  // Zero, negative numbers and fractions are refused, and so is 1.0, which the parser reads as a
  // floating-point number.
  if (version == document.end() || !version->is_number_integer() || *version < 1) {
    refuse("Yedeğin biçim sürümü (\"formatVersion\") okunamadı");
  }
  // Compared as a JSON number before the conversion to int below, so a huge version is reported as
  // newer instead of being cut to fit.
  if (*version > kBackupFormatVersion) {
    refuse("Bu yedek programın daha yeni bir sürümüyle oluşturulmuş (biçim sürümü " + version->dump() +
           "); açmak için programı güncelleyin");
  }
  BackupContents contents;
  contents.formatVersion = version->get<int>();
  const std::string where = "Yedeğin ";
  contents.programVersion = textMember(
      document, "programVersion", where, [](std::string_view v) { return !v.empty() && v.size() <= 40; },
      "bir sürüm metni olmalı");
  contents.createdAt = textMember(document, "createdAt", where, isUtcTimestamp, kTimestamp);
  contents.values = readValues(document);
  contents.scenarios = readScenarios(document);
  contents.records = readRecords(document);
  return contents;
}

std::string backupDocumentText(std::string_view programVersion, std::string_view createdAt,
                               const std::map<std::string, json>& values, const std::vector<StoredScenario>& scenarios,
                               const std::vector<RecordTexts>& records) {
  std::string out = "{\"format\":";
  appendQuoted(out, kBackupFormat);
  out += ",\"formatVersion\":" + std::to_string(kBackupFormatVersion) + ",\"programVersion\":";
  appendQuoted(out, programVersion);
  out += ",\"createdAt\":";
  appendQuoted(out, createdAt);
  auto valueObject = json::object();
  for (const auto key : kBackupValueKeys) {
    // Walks the known keys instead of the map, so every one appears in the document, null when not
    // stored, and a key outside the list is not written.
    const auto found = values.find(std::string(key));
    valueObject[std::string(key)] = found == values.end() ? json(nullptr) : found->second;
  }
  out += ",\n\"values\":" + valueObject.dump() + ",\n\"scenarios\":[";
  bool first = true;
  for (const auto& scenario : scenarios) {
    out += first ? "\n" : ",\n";
    first = false;
    out += json{{"id", scenario.id},
                {"name", scenario.name},
                {"updatedAt", scenario.updatedAt},
                {"payload", scenario.payload}}
               .dump();
  }
  out += "],\n\"records\":[";
  first = true;
  for (const auto& record : records) {
    out += first ? "\n{\"id\":" : ",\n{\"id\":";
    first = false;
    appendQuoted(out, record.id);
    out += ",\"date\":";
    appendQuoted(out, record.date);
    out += ",\"shift\":";
    appendQuoted(out, record.shift);
    out += ",\"createdAt\":";
    appendQuoted(out, record.createdAt);
    // Stored texts are compact JSON the database wrote itself.
    out += ",\"summary\":" + record.summaryJson + ",\"payload\":" + record.payloadJson + "}";
  }
  out += "]}\n";
  return out;
}

std::string backupDocumentText(const BackupContents& contents) {
  std::vector<RecordTexts> records;
  records.reserve(contents.records.size());
  for (const auto& record : contents.records) {
    // The order must match the fields of RecordTexts: all are strings, so two swapped ones would
    // still compile.
    records.push_back(
        {record.id, record.date, record.shift, record.createdAt, record.summaryJson, record.payload.dump()});
  }
  return backupDocumentText(contents.programVersion, contents.createdAt, contents.values, contents.scenarios, records);
}

json backupPreviewJson(const BackupContents& contents, std::string_view fileName, std::uintmax_t fileBytes) {
  json range = nullptr;
  if (!contents.records.empty()) {
    // Dates in yyyy-mm-dd form sort as text in calendar order. The list must not be empty here, as
    // there would be no element to point to; without records the range stays null.
    const auto [first, last] =
        std::minmax_element(contents.records.begin(), contents.records.end(),
                            [](const StoredRecord& a, const StoredRecord& b) { return a.date < b.date; });
    range = {{"from", first->date}, {"to", last->date}};
  }
  return {{"fileName", fileName},
          {"fileBytes", fileBytes},
          {"formatVersion", contents.formatVersion},
          {"programVersion", contents.programVersion},
          {"createdAt", contents.createdAt},
          {"recordCount", contents.records.size()},
          {"scenarioCount", contents.scenarios.size()},
          {"dateRange", range}};
}

std::vector<std::string> mergedScenarioNames(const std::vector<std::string>& taken,
                                             const std::vector<std::string>& incoming) {
  std::set<std::string> used(taken.begin(), taken.end());
  std::vector<std::string> names;
  names.reserve(incoming.size());
  for (const auto& name : incoming) {
    std::string chosen = name;
    // Every attempt starts again from the original name, so suffixes do not pile up. With "A"
    // taken, two incoming "A" become "A (yedek)" and "A (yedek 2)", because each chosen name joins
    // `used`. The number keeps changing, so a free name is found in the end.
    for (int attempt = 1; used.count(chosen) != 0; ++attempt) {
      const std::string suffix = attempt == 1 ? " (yedek)" : " (yedek " + std::to_string(attempt) + ")";
      // With a limit of 60, " (yedek)" takes 8 characters and leaves 52 for the name, while "
      // (yedek 2)" takes 10 and leaves 50.
      const std::size_t room = kMaxScenarioNameCharacters - countCharacters(suffix);
      // Shortened by whole characters, and without a space left before the suffix.
      std::string base;
      std::size_t characters = 0;
      for (std::size_t at = 0; at < name.size() && characters < room; ++characters) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. "ş" is two bytes, so both are
        // copied together and counted as one character.
        std::size_t next = at + 1;
        while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80) ++next;
        base.append(name, at, next - at);
        at = next;
      }
      while (!base.empty() && base.back() == ' ') base.pop_back();
      chosen = base + suffix;
    }
    used.insert(chosen);
    names.push_back(std::move(chosen));
  }
  return names;
}

void writeFileAtomically(const fs::path& path, std::string_view text, std::string_view what) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // The temporary file lies in the target's own folder because a rename cannot cross file systems.
  // mkstemp replaces the six X's in this buffer with a unique ending.
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) refuse(std::string(what) + " yazılamadı: " + systemReason(errno) + " (" + folder.string() + ")");
  ::fchmod(descriptor, 0644);
  // The error number is passed in because close and unlink may overwrite errno. This ends in a
  // throw, so the steps after a failure do not run.
  auto fail = [&](const std::string& step, int error) {
    ::close(descriptor);
    ::unlink(temporary.c_str());
    refuse(std::string(what) + " " + step + ": " + systemReason(error));
  };
  // One write may take only part of the text: if 4 of 10 bytes go out, the next call offers the
  // remaining 6. An interrupted call is repeated, and one that writes nothing is reported as a
  // full disk.
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) fail("yazılamadı", count < 0 ? errno : ENOSPC);
    written += static_cast<std::size_t>(count);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  if (::fsync(descriptor) != 0) fail("diske yazılamadı", errno);
  // `fail` is not used from here on, since it would close the descriptor a second time.
  if (::close(descriptor) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    refuse(std::string(what) + " kapatılamadı: " + systemReason(error));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    refuse(std::string(what) + " yerine konamadı: " + systemReason(error));
  }
  flushFolder(folder);
}

std::string readBackupFile(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) refuse("Yedek dosyası okunamadı: " + error.message());
  // Checked before the buffer is allocated, so the limit also bounds the memory taken here.
  if (size > kMaxBackupBytes) refuse("Yedek dosyası çok büyük (en çok 200 MB)");
  std::ifstream in(path, std::ios::binary);
  if (!in) refuse("Yedek dosyası açılamadı: " + path.string());
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // Fewer bytes than the size taken earlier would leave zero bytes at the end of the text, so a
  // short read is refused.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) refuse("Yedek dosyası okunamadı: dosya okunurken değişti");
  return text;
}

std::string suggestedBackupName(const std::tm& localTime) {
  char name[64];
  // The name has 37 characters for a four-digit year and fits the buffer. Zero-padded fields,
  // largest unit first, make such names sort by time.
  std::strftime(name, sizeof name, "verimora-yedek-%Y-%m-%d-%H%M%S.json", &localTime);
  return name;
}

}  // namespace verimora

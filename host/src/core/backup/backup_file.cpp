/*
 * Reads, checks and writes backups held as one JSON document. readBackup runs a streaming parser
 * over the text; BackupEvents builds one top-level member or list element at a time, checks it and
 * hands it to a BackupParts receiver, and finish() throws the first fault as a BackupError. A
 * receiver may already hold parts of a file that is refused later, so its contents count only once
 * readBackup has returned. checkBackup keeps records as offsets into the text it owns, while the
 * one-argument readBackup keeps them as values. backupDocumentText writes the same layout, and the
 * file helpers also report failures as BackupError.
 */
#include "backup/backup_file.hpp"

#include "platform/file_system.hpp"
#include "records/record_commands.hpp"
#include "records/record_values.hpp"
#include "scenarios/scenario_commands.hpp"
#include "text/json_document.hpp"
#include "text/utf8_text.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>

namespace verimora {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Being noreturn, this lets callers go straight on to use what they have just checked, such as the
// iterator in member(), and lets a switch case end here without a break.
[[noreturn]] void refuse(const std::string& reason) { throw BackupError(reason); }

// Reads exactly `count` digits starting at `from`, so "08" gives 8. Running past the end or
// meeting a non-digit returns false and leaves `value` partly computed, so it counts only when the
// result is true.
bool digitsAt(std::string_view text, std::size_t from, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Returns a reference into `object`, usable only while that object lives and keeps the member. A
// member that is present but null counts as found; rejecting null is left to the caller's type
// check.
const json& member(const json& object, const char* name, const std::string& where) {
  const auto found = object.find(name);
  if (found == object.end()) refuse(where + "\"" + name + "\" eksik");
  return *found;
}

// `valid` runs only on strings, because the type test comes first. `expected` finishes the
// sentence after the member's name, so a bad identity in the third record reads: 3. kayıt: "id"
// bir UUID olmalı.
std::string textMember(const json& object, const char* name, const std::string& where, bool (*valid)(std::string_view),
                       const char* expected) {
  const auto& value = member(object, name, where);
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

constexpr const char* kUuid = "bir UUID olmalı";
constexpr const char* kTimestamp = "geçerli bir UTC tarih ve saati olmalı (yyyy-aa-ggTss:dd:snZ)";

// One scenario of the list, checked; `ids` and `names` hold those read before it.
StoredScenario checkedScenario(json&& item, std::size_t position, std::set<std::string>& ids,
                               std::set<std::string>& names) {
  const std::string where = std::to_string(position) + ". senaryo: ";
  if (!item.is_object()) refuse(where + "bir nesne olmalı");
  // Braced initializers are evaluated left to right, so when several members are bad the refusal
  // names the identity first, then the name, then the time. The payload starts as null and is
  // filled once it is known to be an object.
  StoredScenario scenario{
      textMember(item, "id", where, isRecordId, kUuid),
      textMember(item, "name", where, isScenarioName,
                 "baştaki ve sondaki boşluklar olmadan 1 ile 60 karakter arasında olmalı"),
      textMember(item, "updatedAt", where, isUtcTimestamp, kTimestamp),
      nullptr,
  };
  // Called for its check alone. It also proves the member exists, so the item["payload"] below
  // finds it instead of inserting a null.
  objectMember(item, "payload", where);
  scenario.payload = std::move(item["payload"]);
  // A scenario's size is that of its payload written out compactly, so spaces and line breaks in
  // the file do not count. Records are measured on their own text in the file instead.
  if (scenario.payload.dump().size() > kMaxBackupPartBytes) refuse(where + "içeriği 16 MiB sınırını aşıyor");
  if (!ids.insert(scenario.id).second) refuse(where + "\"" + scenario.id + "\" kimliği dosyada birden çok kez geçiyor");
  if (!names.insert(scenario.name).second) {
    refuse(where + "\"" + scenario.name + "\" adı dosyada birden çok kez geçiyor");
  }
  return scenario;
}

// The texts of a record's summary and payload as the file holds them.
struct PartTexts {
  // Views into the text given to readBackup, not copies. They hold only as long as that text stays
  // in place.
  std::string_view summary, payload;
};

// One record of the list, checked; `ids` holds the identities read before it. `texts` are its
// summary's and payload's own text in the file, kept as they are: writing the values out again
// would cost more than reading them.
StoredRecord checkedRecord(json&& item, std::size_t position, std::set<std::string>& ids, PartTexts texts) {
  const std::string where = std::to_string(position) + ". kayıt: ";
  if (!item.is_object()) refuse(where + "bir nesne olmalı");
  StoredRecord record;
  record.id = textMember(item, "id", where, isRecordId, kUuid);
  record.date = textMember(item, "date", where, isIsoDate, "yyyy-aa-gg biçiminde gerçek bir gün olmalı");
  record.shift = textMember(item, "shift", where, isShift, "Gündüz, Akşam, Gece veya Diğer olmalı");
  record.createdAt = textMember(item, "createdAt", where, isUtcTimestamp, kTimestamp);
  const auto& summary = objectMember(item, "summary", where);
  objectMember(item, "payload", where);
  // The identity is taken before the content is checked, so a record with a faulty summary or
  // payload still reserves it for the rest of the file.
  if (!ids.insert(record.id).second) refuse(where + "\"" + record.id + "\" kimliği dosyada birden çok kez geçiyor");
  // A record the program cannot compute with would spoil its month's reports once restored.
  auto fault = recordSummaryFault(summary);
  if (!fault) fault = recordPayloadFault(item["payload"]);
  // From here on the record's date and shift are known to be valid, so refusals can name them
  // beside the position, which is easier to find than a bare number.
  const auto named = std::to_string(position) + ". kayıt (" + record.date + " " + record.shift + "): ";
  if (fault) refuse(named + *fault);
  if (texts.payload.size() > kMaxBackupPartBytes) refuse(named + "içeriği 16 MiB sınırını aşıyor");
  // Only the payload is moved out of `item`. The other members stay readable, and the caller
  // relies on this when it passes the same value to checkedOrigin afterwards.
  record.payload = std::move(item["payload"]);
  return record;
}

// A text a shared server's backup names: a plant, a computer, a server or a database.
bool isSourceName(std::string_view text) { return !text.empty() && text.size() <= 200; }

// The plant and computer a record of a shared server's backup names, when it names them.
RecordOrigin checkedOrigin(const json& item, std::size_t position) {
  // Both names start empty, and a member that is absent leaves its name so. A member that is
  // present must be a string of 1 to 200 bytes, so null is refused and not treated as absent.
  RecordOrigin origin;
  const std::string where = std::to_string(position) + ". kayıt: ";
  for (auto [name, text] : {std::pair{"plant", &origin.plant}, std::pair{"computer", &origin.computer}}) {
    const auto found = item.find(name);
    if (found == item.end()) continue;
    if (!found->is_string() || !isSourceName(found->get_ref<const std::string&>())) {
      refuse(where + "\"" + name + "\" 1 ile 200 bayt arasında bir ad olmalı");
    }
    *text = found->get<std::string>();
  }
  return origin;
}

// Where a shared server's backup says its records came from.
json checkedSource(json&& source) {
  // One message serves every fault in the source, unlike the records, whose refusals name the
  // member at fault.
  const std::string reason = "Yedeğin kaynağı (\"source\") okunamadı";
  if (!source.is_object() || source.value("kind", json()) != "server") refuse(reason);
  const auto text = [&](const char* name) {
    const auto found = source.find(name);
    return found != source.end() && found->is_string() && isSourceName(found->get_ref<const std::string&>());
  };
  const auto allPlants = source.find("allPlants");
  if (!text("server") || !text("database") || allPlants == source.end() || !allPlants->is_boolean()) refuse(reason);
  // The plant may be left out only when the backup covers all plants. With allPlants false it must
  // be a usable name, because the result below copies it.
  if (*allPlants == false && !text("plant")) refuse(reason);
  // The source is rebuilt from its known members, so anything else in it is dropped. With
  // allPlants true the plant becomes null even if the file gives one.
  return {{"kind", "server"},
          {"server", source["server"]},
          {"database", source["database"]},
          {"allPlants", *allPlants},
          {"plant", *allPlants == true ? json(nullptr) : source["plant"]}};
}

std::map<std::string, json> checkedValues(json&& found) {
  if (!found.is_object()) refuse("Ürün değerleri (\"values\") bir nesne olmalı");
  std::map<std::string, json> values;
  for (auto& [key, value] : found.items()) {
    // An unknown key here is refused, while an unknown member at the top level of the document is
    // read past.
    if (std::find(kBackupValueKeys.begin(), kBackupValueKeys.end(), key) == kBackupValueKeys.end()) {
      refuse("Ürün değerlerinde bilinmeyen bölüm: \"" + key + "\"");
    }
    // Null means the same as leaving the key out: it gets no entry in the map. backupDocumentText
    // writes null for a missing value, so such a value survives writing and reading unchanged.
    if (value.is_null()) continue;
    if (!value.is_object()) refuse("Ürün değeri \"" + key + "\" bir nesne olmalı");
    values.emplace(key, std::move(value));
  }
  return values;
}

// The refusal of a document holding a number too large to read, quoting it with its line.
std::string tooLargeNumberReason(std::string_view text, std::size_t position, const std::string& token) {
  const auto before = text.substr(0, std::min(position, text.size()));
  const auto line = std::count(before.begin(), before.end(), '\n') + 1;
  // A number in the file can be of any length, so the message quotes at most its first 40 bytes.
  // Number tokens are plain ASCII, so the cut cannot split a character.
  std::string number = token.substr(0, 40);
  if (token.size() > 40) number += "…";
  return "Dosya okunamadı: " + std::to_string(line) + ". satırdaki " + number +
         " sayısı okunamayacak kadar büyük; dosyayı bu program yazmamış ya da dosya değiştirilmiş olabilir";
}

// Reads a text for the parser and leaves in a shared place how far it has read, so that the
// reader can take a part's own text from the file instead of writing its values out again.
class TrackedText {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The two ends of the range are made differently: the reading end follows the caller's cursor
  // through a pointer, while endingAt holds a fixed address. Only the reading end may be
  // dereferenced or advanced, as the other has no cursor.
  static TrackedText reading(const char*& cursor) { return TrackedText(&cursor, nullptr); }
  static TrackedText endingAt(const char* end) { return TrackedText(nullptr, end); }

  reference operator*() const { return **shared_; }
  TrackedText& operator++() {
    ++*shared_;
    return *this;
  }
  TrackedText operator++(int) {
    TrackedText before = *this;
    ++*shared_;
    return before;
  }
  // Compares addresses in the text, so the parser sees the end once the shared cursor reaches the
  // fixed one.
  bool operator==(const TrackedText& other) const { return at() == other.at(); }
  bool operator!=(const TrackedText& other) const { return at() != other.at(); }

 private:
  TrackedText(const char** shared, const char* end) : shared_(shared), end_(end) {}
  const char* at() const { return shared_ != nullptr ? *shared_ : end_; }

  // Copies carry the same pointer, so advancing one reading copy moves the position seen by the
  // others and by BackupEvents.
  const char** shared_;
  const char* end_;
};

constexpr DocumentLimits kBackupLimits{kMaxBackupBytes, "200 MB", kMaxDocumentDepth};
constexpr const char* kBackupName = "Yedek dosyası";
constexpr const char* kNotABackup = "Bu dosya bir Verimora PRO yedeği değil";

// Reads a backup from parser events. Each part is built as values on its own and checked as soon
// as it is whole, then handed on and let go, so no more than one record is held at a time. A fault
// in one part is kept and reading goes on, so that the refusal is the first fault in the order the
// checks are made (the file is JSON, then a backup, of a version, with its header, then values,
// scenarios and records), whatever order the file gives them in; the parts after a fault are not
// handed on. Nesting beyond the limit and a member name given twice stop the reading at once.
class BackupEvents final : public nlohmann::json_sax<json> {
 public:
  // `cursor` is where the parser has read up to in `text`.
  BackupEvents(std::string_view text, const char* const& cursor, BackupParts& parts)
      : text_(text), cursor_(cursor), parts_(parts) {}

  // The scalar events all go through value(), which adds them to the part being built or starts a
  // new part with them.
  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(number_integer_t v) override { return value(v); }
  bool number_unsigned(number_unsigned_t v) override { return value(v); }
  bool number_float(number_float_t v, const string_t&) override { return value(v); }
  bool string(string_t& v) override { return value(std::move(v)); }
  // JSON text has no binary values, so the parser does not raise this event for a backup.
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    if (building_) {
      // A member of a record opens: its text starts at the brace just read.
      if (depth_ == 2 && builder_.openLevels() == 1) memberStart_ = offset() - 1;
      // The container is added only after the test above, which needs the number of levels open
      // before this one: exactly one, the record itself.
      return built(builder_.startContainer(json::object()));
    }
    if (depth_ == 0) {
      depth_ = 1;
      document_ = true;
      return true;
    }
    return startValue(json::object());
  }
  bool start_array(std::size_t) override {
    if (building_) return built(builder_.startContainer(json::array()));
    // Only these two lists are taken apart element by element. Other arrays are built whole, and
    // so is a "records" or "scenarios" that is not an array, which take() then refuses.
    if (depth_ == 1 && (member_ == "records" || member_ == "scenarios")) {
      depth_ = 2;
      list_ = member_ == "records" ? List::Records : List::Scenarios;
      position_ = 0;
      return true;
    }
    return startValue(json::array());
  }
  bool key(string_t& name) override {
    if (building_) {
      // The name is copied before it is moved into the builder. It is needed at the member's
      // closing brace, to tell whether the text just read was the summary or the payload.
      if (depth_ == 2 && builder_.openLevels() == 1) memberKey_ = name;
      return built(builder_.key(std::move(name)));
    }
    // The set serves twice: it catches a repeated member here, and finish() looks in it to tell a
    // missing section from an empty one.
    if (!members_.insert(name).second) {
      return stop(std::string(kBackupName) + " okunamadı: \"" + name + "\" bölümü birden çok kez geçiyor");
    }
    member_ = std::move(name);
    return true;
  }
  bool end_object() override {
    if (building_) {
      // Two open levels are the record and the member now closing. The cursor is just past the
      // closing brace, so the slice holds both braces: a member starting at 100 whose last brace
      // is at 149 gives offset 150 and a length of 50.
      if (depth_ == 2 && builder_.openLevels() == 2 && memberStart_ != kNoStart) {
        const auto text = text_.substr(memberStart_, offset() - memberStart_);
        if (memberKey_ == "summary") texts_.summary = text;
        if (memberKey_ == "payload") texts_.payload = text;
        memberStart_ = kNoStart;
      }
      return built(builder_.endContainer());
    }
    // While no part is being built, the only object that can close is the document itself.
    depth_ = 0;
    return true;
  }
  bool end_array() override {
    if (building_) return built(builder_.endContainer());
    depth_ = 1;
    list_ = List::None;
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override {
    // Valid JSON whose number no double holds is told apart from a damaged file.
    stopReason_ = error.id == 406 ? tooLargeNumberReason(text_, position, token)
                                  : "Dosya okunamadı: geçerli bir JSON belgesi değil; bozulmuş ya da başka türde bir "
                                    "dosya olabilir";
    return false;
  }

  // The header once the whole document is read; throws the first fault.
  BackupHeader finish() {
    // A stop outranks the kept faults, because reading was cut short and the later sections were
    // never seen.
    if (!stopReason_.empty()) refuse(stopReason_);
    if (!document_) refuse(kNotABackup);
    // The order of the checks below decides which fault is reported; the order of the members in
    // the file does not.
    auto first = [this](Section section) -> const std::string& { return faults_[static_cast<int>(section)]; };
    if (!first(Section::Format).empty() || !sawFormat_) refuse(kNotABackup);
    // The version comes ahead of the content, so a file from a newer program asks for an update
    // even if its records also fail this version's checks.
    if (!first(Section::Version).empty()) refuse(first(Section::Version));
    if (!sawVersion_) refuse("Yedeğin biçim sürümü (\"formatVersion\") okunamadı");
    const std::string where = "Yedeğin ";
    if (!first(Section::ProgramVersion).empty()) refuse(first(Section::ProgramVersion));
    if (header_.programVersion.empty()) refuse(where + "\"programVersion\" eksik");
    if (!first(Section::CreatedAt).empty()) refuse(first(Section::CreatedAt));
    if (header_.createdAt.empty()) refuse(where + "\"createdAt\" eksik");
    if (!first(Section::Source).empty()) refuse(first(Section::Source));
    if (!first(Section::Values).empty()) refuse(first(Section::Values));
    // A missing section is refused, but an empty one passes: a backup without records still has to
    // carry an empty "records" list.
    if (members_.count("values") == 0) refuse("Yedekte ürün değerleri bölümü (\"values\") eksik");
    if (!first(Section::Scenarios).empty()) refuse(first(Section::Scenarios));
    if (members_.count("scenarios") == 0) refuse("Yedekte senaryolar bölümü (\"scenarios\") eksik");
    if (!first(Section::Records).empty()) refuse(first(Section::Records));
    if (members_.count("records") == 0) refuse("Yedekte üretim kayıtları bölümü (\"records\") eksik");
    return header_;
  }

 private:
  enum class List { None, Records, Scenarios };
  // Each section is an index into faults_, with Count as the array's size. A new section also
  // needs its own check in finish(), or its fault would be kept and never reported.
  enum class Section { Format, Version, ProgramVersion, CreatedAt, Source, Values, Scenarios, Records, Count };

  bool value(json v) {
    if (building_) return built(builder_.scalar(std::move(v)));
    return startValue(std::move(v));
  }

  // The first token of a value the reader builds whole: the document when it is not an object,
  // a member of it, or an element of its lists.
  bool startValue(json first) {
    building_ = true;
    // depth_ equals the number of containers already open around the value, 0 to 2. It is passed
    // along with the limit.
    builder_.start(depth_, kBackupLimits.maxDepth);
    if (depth_ == 2) {
      // Raised before anything is checked, so positions in messages start at 1 and count faulty
      // elements too.
      ++position_;
      // Cleared for each element, so that a record without a summary or payload object cannot end
      // up with the texts of the one before.
      texts_ = {};
      memberStart_ = kNoStart;
    }
    // A scalar is complete at once. With "records":[5] the 5 goes through built() to take(), which
    // keeps the fault "1. kayıt: bir nesne olmalı", and reading goes on.
    return first.is_structured() ? built(builder_.startContainer(std::move(first)))
                                 : built(builder_.scalar(std::move(first)));
  }

  // Every builder step ends here. A step the builder rejects stops the parser, an unfinished value
  // just waits for more tokens, and a finished one is checked by take().
  bool built(bool accepted) {
    if (!accepted) {
      std::string where = depth_ == 2 ? std::to_string(position_) + (list_ == List::Records ? ". kayıt" : ". senaryo")
                                      : "\"" + member_ + "\" bölümü";
      if (builder_.tooDeep()) return stop(tooDeepReason(kBackupName, kBackupLimits.maxDepth) + ": " + where);
      return stop(std::string(kBackupName) + " okunamadı: " + where + ": " + builder_.fault());
    }
    if (!builder_.done()) return true;
    // Reset before the checks, so that the next token is read at the document's or list's own
    // level even when this part is refused.
    building_ = false;
    try {
      take(builder_.take());
    } catch (const BackupError& fault) {
      // The fault is kept and true is returned below, so the parser carries on. At depth 0 no
      // member name has been read, hence the fixed section.
      keep(depth_ == 0 ? Section::Format : sectionOf(), fault.what());
    }
    return true;
  }

  Section sectionOf() const {
    if (depth_ == 2) return list_ == List::Records ? Section::Records : Section::Scenarios;
    if (member_ == "format") return Section::Format;
    if (member_ == "formatVersion") return Section::Version;
    if (member_ == "programVersion") return Section::ProgramVersion;
    if (member_ == "createdAt") return Section::CreatedAt;
    if (member_ == "source") return Section::Source;
    if (member_ == "values") return Section::Values;
    // take() refuses nothing in members it does not know, so this last line is meant for the names
    // "records" and "scenarios" when they are not lists.
    return member_ == "records" ? Section::Records : Section::Scenarios;
  }

  void take(json&& whole) {
    if (depth_ == 0) refuse(kNotABackup);
    if (depth_ == 2) {
      if (list_ == List::Records) {
        auto record = checkedRecord(std::move(whole), position_, recordIds_, texts_);
        // Reads `whole` after checkedRecord was given it, which works because only the payload has
        // been moved out.
        auto origin = checkedOrigin(whole, position_);
        // Checks still run after a fault, and only the handing on stops. If record 2 is faulty and
        // a later scenario is too, finish() can still report the scenario, which ranks first.
        if (handing()) parts_.record(std::move(record), texts_.summary, texts_.payload, std::move(origin));
      } else {
        auto scenario = checkedScenario(std::move(whole), position_, scenarioIds_, scenarioNames_);
        if (handing()) parts_.scenario(std::move(scenario));
      }
      return;
    }
    const std::string where = "Yedeğin ";
    if (member_ == "format") {
      sawFormat_ = true;
      if (whole != kBackupFormat) refuse(kNotABackup);
    } else if (member_ == "formatVersion") {
      sawVersion_ = true;
      // A whole number is required, so 1.0 or "1" is refused. The upper bound is tested next,
      // before the conversion to int, so only values from 1 to kBackupFormatVersion are converted;
      // a larger one is quoted from its JSON form, whatever its size.
      if (!whole.is_number_integer() || whole < 1) refuse("Yedeğin biçim sürümü (\"formatVersion\") okunamadı");
      if (whole > kBackupFormatVersion) {
        refuse("Bu yedek programın daha yeni bir sürümüyle oluşturulmuş (biçim sürümü " + whole.dump() +
               "); açmak için programı güncelleyin");
      }
      header_.formatVersion = whole.get<int>();
    } else if (member_ == "programVersion") {
      if (!whole.is_string() || whole.get_ref<const std::string&>().empty() ||
          whole.get_ref<const std::string&>().size() > 40) {
        header_.programVersion = "?";  // present, though refused
        refuse(where + "\"programVersion\" bir sürüm metni olmalı");
      }
      header_.programVersion = whole.get<std::string>();
    } else if (member_ == "createdAt") {
      if (!whole.is_string() || !isUtcTimestamp(whole.get_ref<const std::string&>())) {
        header_.createdAt = "?";
        refuse(where + "\"createdAt\" " + kTimestamp);
      }
      header_.createdAt = whole.get<std::string>();
    } else if (member_ == "source") {
      header_.source = checkedSource(std::move(whole));
    } else if (member_ == "values") {
      auto values = checkedValues(std::move(whole));
      if (handing()) parts_.values(std::move(values));
    } else if (member_ == "scenarios") {
      refuse("Senaryolar (\"scenarios\") bir liste olmalı");
    } else if (member_ == "records") {
      refuse("Üretim kayıtları (\"records\") bir liste olmalı");
    }
    // Members this program does not write are read past.
  }

  // Parts go on only while the file has shown no fault.
  bool handing() const { return !faulted_; }

  void keep(Section section, std::string reason) {
    faulted_ = true;
    // Only the first fault of a section is kept: if records 3 and 7 are both bad, the message is
    // about record 3.
    auto& kept = faults_[static_cast<int>(section)];
    if (kept.empty()) kept = std::move(reason);
  }

  // Returning false makes the parser end at once; finish() then throws the reason stored here.
  bool stop(std::string reason) {
    stopReason_ = std::move(reason);
    return false;
  }

  // The number of bytes the parser has taken so far. Right after a brace is read it is the index
  // of the next byte.
  std::size_t offset() const { return static_cast<std::size_t>(cursor_ - text_.data()); }

  std::string_view text_;
  // A reference to the caller's pointer, not a copy of it, so each step the parser takes shows
  // here. The caller's cursor must outlive this object.
  const char* const& cursor_;
  BackupParts& parts_;
  ValueBuilder builder_;
  bool building_ = false;
  bool document_ = false;
  // 0 outside the document's object, 1 among its members, 2 inside the records or scenarios list.
  // It does not change while a part is being built.
  int depth_ = 0;
  std::string member_;
  std::set<std::string> members_;
  List list_ = List::None;
  std::size_t position_ = 0;
  std::set<std::string> recordIds_, scenarioIds_, scenarioNames_;
  // Where the record being read keeps its summary and payload in the text.
  static constexpr std::size_t kNoStart = std::string_view::npos;
  PartTexts texts_;
  std::string memberKey_;
  std::size_t memberStart_ = kNoStart;
  BackupHeader header_;
  bool sawFormat_ = false;
  bool sawVersion_ = false;
  bool faulted_ = false;
  std::array<std::string, static_cast<int>(Section::Count)> faults_;
  std::string stopReason_;
};

// Keeps every part: the whole contents of a small backup.
class WholeContents final : public BackupParts {
 public:
  explicit WholeContents(BackupContents& contents) : contents_(contents) {}
  void values(std::map<std::string, json> values) override { contents_.values = std::move(values); }
  void scenario(StoredScenario scenario) override { contents_.scenarios.push_back(std::move(scenario)); }
  void record(StoredRecord record, std::string_view summaryJson, std::string_view, RecordOrigin) override {
    // The payload is already held as a value in the record, so only the summary's text is stored.
    // The payload's text and the origin are dropped.
    record.summaryJson = summaryJson;
    contents_.records.push_back(std::move(record));
  }

 private:
  BackupContents& contents_;
};
// Lets the JSON library do the quoting and escaping. Its dump throws on invalid UTF-8, so the
// texts given here must be valid.
void appendQuoted(std::string& out, std::string_view text) { out += json(text).dump(); }

}  // namespace

bool isUtcTimestamp(std::string_view text) {
  // yyyy-mm-ddThh:mm:ss[.f+]Z
  if (text.size() < 20 || text.back() != 'Z' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
  // The length test above comes first, so the fixed positions exist. The shortest form, such as
  // 2024-05-01T08:30:00Z, has exactly 20 characters.
  if (!isIsoDate(text.substr(0, 10))) return false;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (!digitsAt(text, 11, 2, hour) || !digitsAt(text, 14, 2, minute) || !digitsAt(text, 17, 2, second)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  // What stands between the seconds and the Z: for 2024-05-01T08:30:00.25Z, 23 characters long, it
  // is the 3 characters ".25". It may be empty, but a lone dot is refused.
  const auto rest = text.substr(19, text.size() - 20);
  if (rest.empty()) return true;
  if (rest.size() < 2 || rest.front() != '.') return false;
  return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

BackupHeader readBackup(std::string_view text, BackupParts& parts) {
  // The cheap tests come first, and all of them run before the parser starts, so an oversized,
  // blank or badly encoded text gets its own message and not the one for invalid JSON.
  if (text.size() > kBackupLimits.maxBytes) refuse(tooLargeReason(kBackupName, kBackupLimits));
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) refuse("Yedek dosyası boş");
  if (!isUtf8(text)) refuse(notUtf8Reason(kBackupName));
  const char* cursor = text.data();
  // The parser and the event reader share `cursor`: the first moves it, and the second reads it to
  // find where a record's summary and payload lie.
  BackupEvents events(text, cursor, parts);
  // The result is not needed here, because finish() throws whatever stopped the parser.
  json::sax_parse(TrackedText::reading(cursor), TrackedText::endingAt(text.data() + text.size()), &events);
  return events.finish();
}

// The source and the records' plants and computers are not carried into the result, so writing
// these contents out again gives a backup without them.
BackupContents readBackup(std::string_view text) {
  BackupContents contents;
  WholeContents parts(contents);
  const auto header = readBackup(text, parts);
  contents.formatVersion = header.formatVersion;
  contents.programVersion = header.programVersion;
  contents.createdAt = header.createdAt;
  return contents;
}

std::string backupDocumentText(std::string_view programVersion, std::string_view createdAt,
                               const std::map<std::string, json>& values, const std::vector<StoredScenario>& scenarios,
                               const std::vector<RecordTexts>& records, const json& source) {
  std::string out = "{\"format\":";
  appendQuoted(out, kBackupFormat);
  out += ",\"formatVersion\":" + std::to_string(kBackupFormatVersion) + ",\"programVersion\":";
  appendQuoted(out, programVersion);
  out += ",\"createdAt\":";
  appendQuoted(out, createdAt);
  if (!source.is_null()) out += ",\n\"source\":" + source.dump();
  auto valueObject = json::object();
  // Each known key is written, with null where there is no value. Keys in `values` that are not on
  // the list are left out.
  for (const auto key : kBackupValueKeys) {
    const auto found = values.find(std::string(key));
    valueObject[std::string(key)] = found == values.end() ? json(nullptr) : found->second;
  }
  out += ",\n\"values\":" + valueObject.dump() + ",\n\"scenarios\":[";
  // The separator goes before each element, so no comma trails the last one and an empty list
  // comes out as []. Each element starts on its own line.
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
    // A record without a plant gets neither member, which checkedOrigin reads back as two empty
    // names.
    if (!record.origin.plant.empty()) {
      out += ",\"plant\":";
      appendQuoted(out, record.origin.plant);
      out += ",\"computer\":";
      appendQuoted(out, record.origin.computer);
    }
    // Stored texts are compact JSON the database wrote itself.
    out += ",\"summary\":" + record.summaryJson + ",\"payload\":" + record.payloadJson + "}";
  }
  out += "]}\n";
  return out;
}

// The document is written with the current kBackupFormatVersion, whatever version the contents
// were read from. Payloads are written out again from their values, while summaries reuse their
// stored text.
std::string backupDocumentText(const BackupContents& contents) {
  std::vector<RecordTexts> records;
  records.reserve(contents.records.size());
  for (const auto& record : contents.records) {
    records.push_back(
        {record.id, record.date, record.shift, record.createdAt, record.summaryJson, record.payload.dump(), {}});
  }
  return backupDocumentText(contents.programVersion, contents.createdAt, contents.values, contents.scenarios, records);
}

json backupPreviewJson(const CheckedBackup& backup, std::string_view fileName, std::uintmax_t fileBytes) {
  // Stays null when there are no records, since the first and last dates are then empty.
  json range = nullptr;
  if (!backup.records.empty()) range = {{"from", backup.firstDate}, {"to", backup.lastDate}};
  json preview = {{"fileName", fileName},
                  {"fileBytes", fileBytes},
                  {"formatVersion", backup.header.formatVersion},
                  {"programVersion", backup.header.programVersion},
                  {"createdAt", backup.header.createdAt},
                  {"recordCount", backup.records.size()},
                  {"scenarioCount", backup.scenarios.size()},
                  {"dateRange", range}};
  if (!backup.header.source.is_null()) preview["source"] = backup.header.source;
  return preview;
}

namespace {

// Keeps what a restore needs of each part; a record only as its place in the text.
class CheckedParts final : public BackupParts {
 public:
  explicit CheckedParts(CheckedBackup& backup) : backup_(backup) {}
  void values(std::map<std::string, json> values) override { backup_.values = std::move(values); }
  void scenario(StoredScenario scenario) override { backup_.scenarios.push_back(std::move(scenario)); }
  void record(StoredRecord record, std::string_view summaryJson, std::string_view payloadJson,
              RecordOrigin origin) override {
    // Places are stored as offsets from the start of the text because moving a string can move its
    // characters, which would leave stored views dangling. This needs the views to point into
    // backup_.text itself.
    const char* start = backup_.text.data();
    backup_.records.push_back({std::move(record.id), std::move(record.date), std::move(record.shift),
                               std::move(record.createdAt), std::move(origin),
                               static_cast<std::size_t>(summaryJson.data() - start), summaryJson.size(),
                               static_cast<std::size_t>(payloadJson.data() - start), payloadJson.size()});
    // Read back from the stored entry, because record.date was moved from just above.
    count(backup_.records.back().date);
  }

  void count(const std::string& date) {
    // Dates written yyyy-mm-dd sort as text in calendar order. An empty string sorts before every
    // date, so firstDate needs the test for empty while lastDate does not.
    if (backup_.firstDate.empty() || date < backup_.firstDate) backup_.firstDate = date;
    if (date > backup_.lastDate) backup_.lastDate = date;
  }

 private:
  CheckedBackup& backup_;
};

}  // namespace

CheckedBackup checkBackup(std::string text) {
  CheckedBackup backup;
  // The text must be in its final place before reading starts, since the receiver measures offsets
  // from it. If reading throws, the half-filled result is discarded with this function.
  backup.text = std::move(text);
  CheckedParts parts(backup);
  backup.header = readBackup(backup.text, parts);
  return backup;
}

// Returns one name for each incoming one, in the same order. Names chosen earlier count as taken
// too: with "Plan" taken, incoming "Plan" and "Plan (yedek)" become "Plan (yedek)" and "Plan
// (yedek) (yedek)".
std::vector<std::string> mergedScenarioNames(const std::vector<std::string>& taken,
                                             const std::vector<std::string>& incoming) {
  std::set<std::string> used(taken.begin(), taken.end());
  std::vector<std::string> names;
  names.reserve(incoming.size());
  for (const auto& name : incoming) {
    std::string chosen = name;
    // Each attempt starts again from the original name, so suffixes do not pile up: "Plan (yedek)"
    // is followed by "Plan (yedek 2)". The suffix changes every time, so a free name is reached in
    // the end.
    for (int attempt = 1; used.count(chosen) != 0; ++attempt) {
      const std::string suffix = attempt == 1 ? " (yedek)" : " (yedek " + std::to_string(attempt) + ")";
      // Counted in characters, not bytes. With a limit of 60, " (yedek)" takes 8 and leaves 52 for
      // the name.
      const std::size_t room = kMaxScenarioNameCharacters - countCharacters(suffix);
      // Shortened by whole characters, and without a space left before the suffix.
      std::string base;
      std::size_t characters = 0;
      for (std::size_t at = 0; at < name.size() && characters < room; ++characters) {
        // Steps over the continuation bytes of a UTF-8 character, those of the form 10xxxxxx, so a
        // two-byte letter such as "ş" is kept or dropped whole.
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

// Turns the step at which the platform's write failed into a message. `what` is the subject of
// that sentence, so callers pass the name of the thing being written.
void writeFileAtomically(const fs::path& path, std::string_view text, std::string_view what) {
  using Step = platform::AtomicWriteFailure::Step;
  platform::AtomicWriteFailure failure;
  if (platform::writeFileAtomically(path, text, failure)) return;
  const std::string reason = platform::systemErrorText(failure.error);
  switch (failure.step) {
    case Step::Create: {
      // A bare file name has no parent path, so the current folder is named instead.
      const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
      refuse(std::string(what) + " yazılamadı: " + reason + " (" + platform::utf8Path(folder) + ")");
    }
    case Step::Write:
      refuse(std::string(what) + " yazılamadı: " + reason);
    case Step::Flush:
      refuse(std::string(what) + " diske yazılamadı: " + reason);
    case Step::Close:
      refuse(std::string(what) + " kapatılamadı: " + reason);
    case Step::Replace:
      refuse(std::string(what) + " yerine konamadı: " + reason);
  }
  // Reached only when the failed step is none of those above, as each case ends in a throw.
  refuse(std::string(what) + " yazılamadı: " + reason);
}

std::string readBackupFile(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) refuse("Yedek dosyası okunamadı: " + error.message());
  // Tested before the string is allocated, so an oversized file is refused without taking up
  // memory for it.
  if (size > kMaxBackupBytes) refuse("Yedek dosyası çok büyük (en çok 200 MB)");
  std::ifstream in(path, std::ios::binary);
  if (!in) refuse("Yedek dosyası açılamadı: " + platform::utf8Path(path));
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // A file that became shorter after its size was taken yields fewer bytes and is refused. An
  // empty file passes here, and readBackup refuses it.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) refuse("Yedek dosyası okunamadı: dosya okunurken değişti");
  return text;
}

std::string suggestedBackupName(const std::tm& localTime) {
  // The result has 37 characters for a four-digit year, as in
  // verimora-yedek-2025-03-09-140507.json, so it fits with its terminator. A longer pattern must
  // stay within 63, or strftime leaves the buffer undefined.
  char name[64];
  std::strftime(name, sizeof name, "verimora-yedek-%Y-%m-%d-%H%M%S.json", &localTime);
  return name;
}

}  // namespace verimora

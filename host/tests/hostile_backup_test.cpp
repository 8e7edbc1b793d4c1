// Backups made to break the reader: every one is refused with a reason or restored whole, and
// none may take the program down. Runs the real preview and the real restore on real files.

#include "backup/backup_commands.hpp"
#include "backup/backup_file.hpp"
#include "bridge/host_commands.hpp"
#include "storage/database.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json validBackup() {
  std::ifstream in(fs::path(VERIMORA_TEST_DATA_DIR) / "backup_files.json");
  return json::parse(in)["valid"];
}

constexpr const char* kHole = "@@verimora-hole@@";

// `count` arrays inside one another, around `inner`.
std::string nested(std::size_t count, std::string_view inner = "0") {
  std::string text(count, '[');
  text += inner;
  text.append(count, ']');
  return text;
}

// The document with the value at `path` replaced by raw `fragment`, which need not be JSON.
std::string withFragment(json document, const json::json_pointer& path, std::string_view fragment) {
  document[path] = kHole;
  auto text = document.dump();
  const auto at = text.find(std::string("\"") + kHole + "\"");
  return text.replace(at, std::strlen(kHole) + 2, fragment);
}

// Every place the valid backup holds a value, as JSON pointers, parents before children.
std::vector<json::json_pointer> valuePlaces(const json& document) {
  std::vector<json::json_pointer> places;
  std::function<void(const json&, const json::json_pointer&)> walk = [&](const json& value,
                                                                         const json::json_pointer& at) {
    if (!at.empty()) places.push_back(at);
    if (value.is_object()) {
      for (const auto& [key, member] : value.items()) walk(member, at / key);
    } else if (value.is_array()) {
      for (std::size_t i = 0; i < value.size(); ++i) walk(value[i], at / i);
    }
  };
  walk(document, json::json_pointer());
  return places;
}

class HostileBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("verimora-hostile-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    database_ = Database::open(dir_ / "verimora.db").database;
    database_->put("standards.working", {{"values", {{"whole", {{"buyPrice", "70,00"}}}}}});
    emptyDocument_ = database_->backupDocument("1.0.0", "2026-12-14T08:30:00.125Z");
  }
  void TearDown() override {
    database_.reset();
    fs::remove_all(dir_);
  }

  // Previews `text`, and restores what the preview took in place of everything; the outcome as a
  // word ("refused: <reason>", "restored") for the failure message.
  std::string previewAndRestore(const std::string& text) {
    BackupDesk desk(database_.get(), "1.0.0");
    json preview;
    try {
      preview = desk.inspect(text, "yedek.json");
    } catch (const BackupError& error) {
      EXPECT_FALSE(std::string(error.what()).empty());
      return std::string("refused: ") + error.what();
    }
    const auto outcome = desk.restore(preview["token"].get<std::string>(), RestoreMode::Replace);
    // Restored whole: every record the preview counted is kept, and what is kept reads back.
    EXPECT_EQ(outcome["recordsAdded"], preview["recordCount"]);
    const auto kept = database_->backupDocument("1.0.0", "2026-12-14T08:30:00.125Z");
    EXPECT_NO_THROW(readBackup(kept));
    // Back to the start for the next case.
    BackupDesk reset(database_.get(), "1.0.0");
    reset.restore(reset.inspect(emptyDocument_, "yedek.json")["token"].get<std::string>(), RestoreMode::Replace);
    return "restored";
  }

  fs::path dir_;
  std::unique_ptr<Database> database_;
  std::string emptyDocument_;
};

// The deep-nesting refusal names the file and where in it the nesting is.
TEST_F(HostileBackupTest, NestingPastTheLimitIsRefusedWhereverTheBackupHoldsValues) {
  const auto document = validBackup();
  const struct {
    const char* place;
    const char* where;
  } cases[] = {
      {"/records/0/summary/revenue", "1. kayıt"},
      {"/records/1/payload/result/prices", "2. kayıt"},
      {"/records/0/payload/typed/amounts/Kalçalı But", "1. kayıt"},
      {"/scenarios/0/payload/whole", "1. senaryo"},
      {"/values/standards.working/values", "\"values\" bölümü"},
      {"/createdAt", "\"createdAt\" bölümü"},
  };
  for (const auto depth : {65u, 50'000u}) {
    for (const auto& row : cases) {
      const auto text = withFragment(document, json::json_pointer(row.place), nested(depth));
      EXPECT_EQ(previewAndRestore(text), std::string("refused: Yedek dosyası çok fazla iç içe düzey içeriyor (en çok "
                                                     "64): ") +
                                             row.where)
          << row.place << " at depth " << depth;
    }
  }
  // A document that is nothing but nesting.
  EXPECT_EQ(previewAndRestore(nested(200'000)).rfind("refused: Yedek dosyası çok fazla iç içe düzey", 0), 0u);
  // Nesting within the limit is only a value: the record checks judge it.
  const auto within = withFragment(document, json::json_pointer("/records/0/payload/extra"), nested(50));
  EXPECT_EQ(previewAndRestore(within), "restored");
}

TEST_F(HostileBackupTest, NamesGivenTwiceLongTextAndBrokenBytesAreRefusedOrKeptWhole) {
  auto text = validBackup().dump();
  const auto duplicateInSummary = std::string(text).replace(text.find("\"revenue\":"), 0, "\"revenue\":\"1\",");
  const auto duplicateSection = std::string(text).replace(text.find("\"records\":"), 0, "\"records\":[],");
  const auto brokenBytes = std::string(text).replace(text.find("Merkez Bayi"), 1, "\xC3\x28");
  const auto longNote = withFragment(validBackup(), json::json_pointer("/records/0/payload/note"),
                                     json(std::string(2 * 1024 * 1024, 'a')).dump());
  const auto tooLongPayload = withFragment(validBackup(), json::json_pointer("/records/0/payload/note"),
                                           json(std::string(17 * 1024 * 1024, 'a')).dump());
  EXPECT_EQ(previewAndRestore(duplicateInSummary),
            "refused: Yedek dosyası okunamadı: 1. kayıt: \"revenue\" adı aynı nesnede birden çok kez geçiyor");
  EXPECT_EQ(previewAndRestore(duplicateSection),
            "refused: Yedek dosyası okunamadı: \"records\" bölümü birden çok kez geçiyor");
  EXPECT_EQ(previewAndRestore(brokenBytes), "refused: Yedek dosyası geçerli UTF-8 metin değil");
  EXPECT_EQ(previewAndRestore(longNote), "restored");
  EXPECT_EQ(previewAndRestore(tooLongPayload), "refused: 1. kayıt (2026-11-11 Gündüz): içeriği 16 MiB sınırını aşıyor");
}

// Mutations of a good backup at every place it holds a value, and cut at many lengths: none
// may crash the reader or the restore, and each is refused or restored whole.
TEST_F(HostileBackupTest, EveryMutationOfAGoodBackupIsRefusedOrRestoredWhole) {
  const auto document = validBackup();
  const std::vector<std::string> fragments = {
      nested(100'000),
      "null",
      "\"\"",
      "-1",
      "1e309",
      "{}",
      "[]",
      "true",
      "\"\xF0\x9F\x90\x94\"",
      "{\"a\":1,\"a\":2}",
      json(std::string(100'000, 'x')).dump(),
  };
  std::size_t refused = 0;
  std::size_t restored = 0;
  for (const auto& place : valuePlaces(document)) {
    for (const auto& fragment : fragments) {
      const auto outcome = previewAndRestore(withFragment(document, place, fragment));
      (outcome == "restored" ? restored : refused) += 1;
    }
  }
  const auto text = document.dump();
  for (std::size_t length = 0; length < text.size(); length += 97) {
    EXPECT_NE(previewAndRestore(text.substr(0, length)), "restored") << "cut at " << length;
    ++refused;
  }
  EXPECT_GT(refused, 300u);
  EXPECT_GT(restored, 0u);
  // The figures, in the test report (--gtest_output=xml).
  RecordProperty("refused", static_cast<int>(refused));
  RecordProperty("restored", static_cast<int>(restored));
}

}  // namespace
}  // namespace verimora

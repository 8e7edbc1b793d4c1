#include "core/record_commands.hpp"

#include "core/host_commands.hpp"
#include "core/store.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFirstId = "3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7b";
constexpr const char* kSecondId = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
constexpr const char* kThirdId = "00000000-1111-4222-8333-444455556666";

json shift(const char* id, const char* date, const char* shiftName, json payload) {
  return {{"id", id}, {"date", date}, {"shift", shiftName}, {"payload", std::move(payload)}};
}

class RecordCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("verimora-records-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(dir_);
    path_ = dir_ / "verimora.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A command table over a store opened now, as the programs build theirs.
  struct Opened {
    std::unique_ptr<Store> store;
    HostCommandTable table;
  };
  Opened open() const {
    Opened opened{Store::open(path_).store, {}};
    opened.table = makeHostCommands({.productPageUrl = "https://verimora.example/p", .store = opened.store.get()});
    return opened;
  }

  fs::path dir_;
  fs::path path_;
};

TEST(RecordArgumentsTest, IdsDatesAndShiftsAreCheckedExactly) {
  EXPECT_TRUE(isRecordId(kFirstId));
  EXPECT_TRUE(isRecordId("3F2B8C1E-5D4A-4B6E-9F1A-2C3D4E5F6A7B"));
  for (const char* bad : {"", "3f2b8c1e5d4a4b6e9f1a2c3d4e5f6a7b", "3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7",
                          "3f2b8c1e-5d4a-4b6e-9f1a-2c3d4e5f6a7g", "3f2b8c1e_5d4a-4b6e-9f1a-2c3d4e5f6a7b"}) {
    EXPECT_FALSE(isRecordId(bad)) << bad;
  }
  const struct {
    const char* text;
    bool valid;
  } dates[] = {{"2025-10-01", true},   {"2024-02-29", true},
               {"2000-02-29", true},   {"2025-12-31", true},
               {"2025-02-29", false},  {"1900-02-29", false},
               {"2025-04-31", false},  {"2025-13-01", false},
               {"2025-00-10", false},  {"2025-10-00", false},
               {"2025-1-01", false},   {"01.10.2025", false},
               {"2025-10-01 ", false}, {"", false}};
  for (const auto& date : dates) EXPECT_EQ(isIsoDate(date.text), date.valid) << date.text;
  for (const char* name : {"Gündüz", "Akşam", "Gece", "Diğer"}) EXPECT_TRUE(isShift(name)) << name;
  for (const char* name : {"gündüz", "Sabah", "", "Gece "}) EXPECT_FALSE(isShift(name)) << name;
}

TEST_F(RecordCommandsTest, ASavedRecordRoundTripsExactlyAndSurvivesReopening) {
  const json payload = {{"customer", "Merkez Bayi"},
                        {"amounts", {{"Kalçalı But", "284,5"}, {"Çorbalık", "47,40"}}},
                        {"result", {{"sales", "4862000.00"}, {"score", 96}}}};
  {
    auto opened = open();
    const auto saved = opened.table.dispatch("records_save", shift(kFirstId, "2026-11-11", "Akşam", payload));
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.result()["id"], kFirstId);
    EXPECT_EQ(saved.result()["date"], "2026-11-11");
    EXPECT_EQ(saved.result()["shift"], "Akşam");
    EXPECT_EQ(saved.result()["payload"], payload);
    EXPECT_TRUE(saved.result()["createdAt"].get<std::string>().ends_with("Z"));
  }
  auto reopened = open();
  const auto got = reopened.table.dispatch("record_get", {{"id", kFirstId}});
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got.result()["payload"], payload);
  EXPECT_TRUE(reopened.table.dispatch("record_get", {{"id", kSecondId}}).result().is_null());

  const auto again = reopened.table.dispatch("records_save", shift(kFirstId, "2026-11-12", "Gece", json::object()));
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "Kayıt saklanamadı: bu kimlikle bir kayıt zaten var");
  EXPECT_EQ(reopened.table.dispatch("record_get", {{"id", kFirstId}}).result()["date"], "2026-11-11");
}

TEST_F(RecordCommandsTest, ListingTakesAnInclusiveRangeInDateAndSavingOrder) {
  auto opened = open();
  // Saved out of date order; two shifts of one day keep the order they were saved in.
  for (const auto& record :
       {shift(kSecondId, "2026-11-12", "Gündüz", {{"n", 2}}), shift(kFirstId, "2026-11-11", "Gece", {{"n", 1}}),
        shift(kThirdId, "2026-11-12", "Gündüz", {{"n", 3}}),
        shift("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee", "2026-12-01", "Akşam", {{"n", 4}})}) {
    ASSERT_TRUE(opened.table.dispatch("records_save", record).ok());
  }
  const auto idsBetween = [&](const char* from, const char* to) {
    const auto listed = opened.table.dispatch("records_list", {{"from", from}, {"to", to}});
    EXPECT_TRUE(listed.ok()) << listed.error();
    std::vector<int> numbers;
    for (const auto& record : listed.result()) numbers.push_back(record["payload"]["n"].get<int>());
    return numbers;
  };
  EXPECT_EQ(idsBetween("2026-11-01", "2026-11-30"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(idsBetween("2026-11-12", "2026-11-12"), (std::vector<int>{2, 3}));
  EXPECT_EQ(idsBetween("2026-11-13", "2026-11-30"), (std::vector<int>{}));
  EXPECT_EQ(idsBetween("2026-01-01", "2026-12-31"), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RecordCommandsTest, UpdateReplacesOnlyThePayloadAndDeleteRemovesTheRecord) {
  auto opened = open();
  ASSERT_TRUE(
      opened.table.dispatch("records_save", shift(kFirstId, "2026-11-11", "Gündüz", {{"price", "103,00"}})).ok());
  const json corrected = {{"price", "101,50"}, {"originalPrice", "103,00"}};
  const auto updated = opened.table.dispatch("record_update", {{"id", kFirstId}, {"payload", corrected}});
  ASSERT_TRUE(updated.ok()) << updated.error();
  EXPECT_EQ(updated.result()["payload"], corrected);
  EXPECT_EQ(updated.result()["date"], "2026-11-11");
  EXPECT_EQ(updated.result()["shift"], "Gündüz");

  const auto removed = opened.table.dispatch("record_delete", {{"id", kFirstId}});
  ASSERT_TRUE(removed.ok());
  EXPECT_EQ(removed.result(), true);
  EXPECT_EQ(opened.table.dispatch("record_delete", {{"id", kFirstId}}).result(), false);
  const auto missing = opened.table.dispatch("record_update", {{"id", kFirstId}, {"payload", corrected}});
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Kayıt bulunamadı; silinmiş olabilir");
}

TEST_F(RecordCommandsTest, MalformedArgumentsAreRefusedWithTheirReasonAndChangeNothing) {
  auto opened = open();
  const json good = shift(kFirstId, "2026-11-11", "Gündüz", json::object());
  const auto with = [&](const char* field, json value) {
    json args = good;
    if (value.is_discarded()) {
      args.erase(field);
    } else {
      args[field] = std::move(value);
    }
    return args;
  };
  const json gone = json(json::value_t::discarded);
  const struct {
    const char* command;
    json args;
    const char* error;
  } cases[] = {
      {"records_save", json::array(), "Komutun bağımsız değişkenleri bir nesne olmalı"},
      {"records_save", with("id", gone), "Kayıt kimliği (\"id\") eksik"},
      {"records_save", with("id", "kayıt-1"), "Kayıt kimliği (\"id\") bir UUID olmalı"},
      {"records_save", with("id", 7), "Kayıt kimliği (\"id\") bir UUID olmalı"},
      {"records_save", with("date", "2026-02-30"), "Tarih (\"date\") yyyy-aa-gg biçiminde gerçek bir gün olmalı"},
      {"records_save", with("date", "11.11.2026"), "Tarih (\"date\") yyyy-aa-gg biçiminde gerçek bir gün olmalı"},
      {"records_save", with("shift", "Sabah"), "Vardiya (\"shift\") Gündüz, Akşam, Gece veya Diğer olmalı"},
      {"records_save", with("payload", gone), "Kayıt içeriği (\"payload\") eksik"},
      {"records_save", with("payload", "metin"), "Kayıt içeriği (\"payload\") bir nesne olmalı"},
      {"records_list",
       {{"from", "2026-11-30"}, {"to", "2026-11-01"}},
       "Bitiş tarihi (\"to\") başlangıçtan (\"from\") önce olamaz"},
      {"records_list", {{"from", "2026-11-01"}}, "Tarih (\"to\") eksik"},
      {"record_get", {{"id", "'; DROP TABLE records; --"}}, "Kayıt kimliği (\"id\") bir UUID olmalı"},
      {"record_update", {{"id", kFirstId}}, "Kayıt içeriği (\"payload\") eksik"},
      {"record_delete", json::object(), "Kayıt kimliği (\"id\") eksik"},
  };
  for (const auto& c : cases) {
    const auto reply = opened.table.dispatch(c.command, c.args);
    EXPECT_FALSE(reply.ok()) << c.command << " " << c.args.dump();
    EXPECT_EQ(reply.error(), c.error) << c.command << " " << c.args.dump();
  }
  EXPECT_EQ(opened.table.dispatch("records_list", {{"from", "0001-01-01"}, {"to", "9999-12-31"}}).result(),
            json::array());

  HostCommandTable withoutStore = makeHostCommands({.productPageUrl = "https://verimora.example/p"});
  EXPECT_EQ(withoutStore.dispatch("records_save", good).error(), "Veri deposu açık değil");
}

TEST_F(RecordCommandsTest, AKillDuringASaveLeavesTheWholeRecordOrNone) {
  const json large = {{"dolgu", std::string(2u * 1024u * 1024u, 'k')}};
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const int fd = fds[1];
    auto store = Store::open(path_, {.beforeCommit =
                                         [fd] {
                                           (void)!::write(fd, "i", 1);
                                           for (;;) ::pause();
                                         }})
                     .store;
    try {
      store->addRecord(kFirstId, "2026-11-11", "Gündüz", large);
    } catch (...) {
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  char signal = 0;
  ASSERT_EQ(::read(fds[0], &signal, 1), 1) << "the child never reached the middle of its save";
  ::close(fds[0]);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);

  auto opened = open();
  EXPECT_TRUE(opened.table.dispatch("record_get", {{"id", kFirstId}}).result().is_null());
  // The interrupted save left nothing in the way of saving the same record again.
  const auto saved = opened.table.dispatch("records_save", shift(kFirstId, "2026-11-11", "Gündüz", large));
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(opened.table.dispatch("record_get", {{"id", kFirstId}}).result()["payload"], large);
}

}  // namespace
}  // namespace verimora

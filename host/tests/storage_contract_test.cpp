// One contract for every place saved shifts and calculations are kept: the SQLite file and the
// shared PostgreSQL server answer the same calls alike. The PostgreSQL cases run on a real server
// that ctest starts for them (postgres_server.sh), each test on a database of its own.

#include "storage/database.hpp"
#include "storage/postgres_address.hpp"
#include "storage/postgres_storage.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace verimora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The test server ctest started, as its start script described it.
const json& testServer() {
  static const json server = [] {
    const fs::path file = fs::path(VERIMORA_TEST_POSTGRES_FOLDER) / "connection.json";
    std::ifstream in(file);
    if (!in) {
      ADD_FAILURE() << "no test server: " << file << " is missing (ctest starts it as postgres.start)";
      return json::object();
    }
    return json::parse(in);
  }();
  return server;
}

// The program's own role on `database`, over TLS checked against the test CA.
PostgresSettings programSettings(const std::string& database) {
  const auto& server = testServer();
  PostgresSettings settings;
  settings.host = server.value("host", "127.0.0.1");
  settings.port = server.value("port", 5432);
  settings.database = database;
  settings.user = server.value("user", "verimora");
  settings.password = server.value("password", "");
  settings.tls = PostgresTls::VerifyFull;
  settings.caFile = server.value("caFile", "");
  return settings;
}

// The server's superuser through its socket, for making and dropping the tests' databases.
std::unique_ptr<PostgresConnection> superuser() {
  PostgresSettings settings;
  settings.host = testServer().value("socketFolder", "");
  settings.port = testServer().value("port", 5432);
  settings.database = "postgres";
  settings.user = "postgres";
  settings.tls = PostgresTls::Disabled;
  return std::make_unique<PostgresConnection>(settings);
}

// A database of the test's own, removed afterwards.
class ScratchDatabase {
 public:
  ScratchDatabase() {
    static std::atomic<int> counter{0};
    name_ = "verimora_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    superuser()->exec("CREATE DATABASE " + name_ + " OWNER verimora", {}, "test database");
  }
  ~ScratchDatabase() {
    try {
      superuser()->exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", {}, "test database");
    } catch (const DatabaseError&) {
      // Left for the server's own removal with its folder.
    }
  }
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// One storage of each kind, behind the two interfaces the commands use.
struct Storage {
  virtual ~Storage() = default;
  virtual RecordStorage& records() = 0;
  virtual ScenarioStorage& scenarios() = 0;
  virtual VersionedValueStorage& values() = 0;
};

struct SqliteStorage final : Storage {
  explicit SqliteStorage(const fs::path& folder) : opened(Database::open(folder / "verimora.db")) {}
  RecordStorage& records() override { return *opened.database; }
  ScenarioStorage& scenarios() override { return *opened.database; }
  VersionedValueStorage& values() override { return *opened.database; }
  Database::Opened opened;
};

struct ServerStorage final : Storage {
  ServerStorage() : storage(programSettings(scratch.name()), {"Merkez Tesis", "ofis-1"}) {}
  RecordStorage& records() override { return storage; }
  ScenarioStorage& scenarios() override { return storage; }
  VersionedValueStorage& values() override { return storage; }
  ScratchDatabase scratch;
  PostgresStorage storage;
};

const json& savedShift() {
  static const json record = [] {
    std::ifstream file(std::string(VERIMORA_TEST_DATA_DIR) + "/saved_shift.json");
    return json::parse(file)["record"];
  }();
  return record;
}

std::string idOf(int n) {
  char id[37];
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
  return id;
}

json summaryWith(const char* name, json value) {
  json summary = savedShift()["summary"];
  summary[name] = std::move(value);
  return summary;
}

class StorageContract : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "sqlite") {
      const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
      folder_ = fs::temp_directory_path() / ("verimora-contract-" + std::to_string(::getpid()) + "-" +
                                             std::regex_replace(test->name(), std::regex("[^A-Za-z0-9]"), "_"));
      fs::remove_all(folder_);
      storage_ = std::make_unique<SqliteStorage>(folder_);
    } else {
      storage_ = std::make_unique<ServerStorage>();
    }
  }
  void TearDown() override {
    storage_.reset();
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  RecordStorage& records() { return storage_->records(); }
  ScenarioStorage& scenarios() { return storage_->scenarios(); }
  VersionedValueStorage& values() { return storage_->values(); }

  fs::path folder_;
  std::unique_ptr<Storage> storage_;
};

TEST_P(StorageContract, ARecordRoundTripsExactlyAndItsIdentityIsTakenOnce) {
  const auto& shift = savedShift();
  const auto added = records().addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
  EXPECT_EQ(added.id, idOf(1));
  EXPECT_EQ(added.date, "2026-11-02");
  EXPECT_EQ(added.shift, "Gündüz");
  EXPECT_TRUE(std::regex_match(added.createdAt, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
      << added.createdAt;
  // Amounts are decimal texts with every digit: the summary comes back as the same text.
  EXPECT_EQ(added.summaryJson, shift["summary"].dump());
  EXPECT_EQ(added.payload, shift["payload"]);
  const auto found = records().findRecord(idOf(1));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->summaryJson, added.summaryJson);
  EXPECT_EQ(found->createdAt, added.createdAt);
  EXPECT_FALSE(records().findRecord(idOf(2)));

  try {
    records().addRecord(idOf(1), "2026-11-03", "Akşam", shift["summary"], shift["payload"]);
    ADD_FAILURE() << "a second record with the same identity was kept";
  } catch (const DatabaseError& error) {
    EXPECT_STREQ(error.what(), "Kayıt saklanamadı: bu kimlikle bir kayıt zaten var");
  }
  EXPECT_EQ(records().findRecord(idOf(1))->date, "2026-11-02");
}

TEST_P(StorageContract, ListingTakesAnInclusiveRangeByDateThenSavingOrder) {
  const auto& shift = savedShift();
  const std::vector<std::pair<int, const char*>> saved = {{1, "2026-11-30"}, {2, "2026-11-01"}, {3, "2026-11-15"},
                                                          {4, "2026-11-01"}, {5, "2026-12-01"}, {6, "2026-10-31"},
                                                          {7, "2024-02-29"}, {8, "2026-11-15"}};
  for (const auto& [n, date] : saved) {
    records().addRecord(idOf(n), date, "Gündüz", summaryWith("crew", std::to_string(n)), shift["payload"]);
  }
  std::vector<std::string> ids;
  for (const auto& listed : records().recordsBetween("2026-11-01", "2026-11-30")) ids.push_back(listed.id);
  EXPECT_EQ(ids, (std::vector<std::string>{idOf(2), idOf(4), idOf(3), idOf(8), idOf(1)}));
  EXPECT_TRUE(records().recordsBetween("2026-11-02", "2026-11-14").empty());
  // The record commands close every month with its 31st.
  EXPECT_EQ(records().recordsBetween("2026-11-01", "2026-11-31").size(), 5u);
  EXPECT_EQ(records().recordsBetween("2024-02-01", "2024-02-31").size(), 1u);
  EXPECT_EQ(records().recordYears(), (std::vector<int>{2024, 2026}));
  // What the sums read is the same records in the same order, saving times aside.
  const auto listed = records().recordsBetween("2024-01-01", "2026-12-31");
  const auto summed = records().summariesBetween("2024-01-01", "2026-12-31");
  ASSERT_EQ(summed.size(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(std::tie(summed[i].id, summed[i].date, summed[i].shift, summed[i].summaryJson),
              std::tie(listed[i].id, listed[i].date, listed[i].shift, listed[i].summaryJson));
  }
}

TEST_P(StorageContract, ACorrectionAppendsToTheCorrectionsAndReplacesTheSummary) {
  const auto& shift = savedShift();
  json payload = shift["payload"];
  payload.erase("corrections");
  records().addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], payload);
  const json first = {{"at", "2026-11-03T08:00:00.000Z"}, {"purchase", "1"}};
  const json second = {{"at", "2026-11-04T08:00:00.000Z"}, {"purchase", "2"}};
  records().correctRecordPurchase(idOf(1), first, summaryWith("purchase", "1"));
  const auto corrected = records().correctRecordPurchase(idOf(1), second, summaryWith("purchase", "2"));
  ASSERT_TRUE(corrected);
  EXPECT_EQ(corrected->payload["corrections"], json::array({first, second}));
  const auto found = records().findRecord(idOf(1));
  EXPECT_EQ(found->payload["corrections"], json::array({first, second}));
  EXPECT_EQ(json::parse(found->summaryJson)["purchase"], "2");
  EXPECT_FALSE(records().correctRecordPurchase(idOf(9), first, shift["summary"]));

  // A correction made from a record read before another computer's is refused, and changes nothing.
  EXPECT_EQ(recordVersion(found->payload), 3);
  EXPECT_THROW(records().correctRecordPurchase(idOf(1), first, summaryWith("purchase", "9"), 2), RecordChanged);
  EXPECT_EQ(records().findRecord(idOf(1))->payload["corrections"].size(), 2u);
  EXPECT_EQ(json::parse(records().findRecord(idOf(1))->summaryJson)["purchase"], "2");
  const auto third = records().correctRecordPurchase(idOf(1), first, summaryWith("purchase", "3"), 3);
  EXPECT_EQ(recordVersion(third->payload), 4);
}

TEST_P(StorageContract, ARemovalSaysWhetherTheRecordWasThere) {
  const auto& shift = savedShift();
  records().addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
  records().addRecord(idOf(2), "2026-11-02", "Akşam", shift["summary"], shift["payload"]);
  EXPECT_TRUE(records().removeRecord(idOf(1)));
  EXPECT_FALSE(records().removeRecord(idOf(1)));
  EXPECT_FALSE(records().findRecord(idOf(1)));
  EXPECT_EQ(records().recordsBetween("2026-11-01", "2026-11-30").size(), 1u);
}

TEST_P(StorageContract, ScenariosAreKeptByIdentityUnderNamesNoOtherHolds) {
  const json values = {{"whole", {{"buyPrice", "98,50"}}}};
  scenarios().putScenario(idOf(1), "Zeytin", values);
  scenarios().putScenario(idOf(2), "Ağaç", values);
  scenarios().putScenario(idOf(3), "armut", values);
  // Ordered by the bytes of the name, whatever the server's own collation.
  std::vector<std::string> names;
  for (const auto& scenario : scenarios().scenarios()) names.push_back(scenario.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Ağaç", "Zeytin", "armut"}));

  const auto renamed = scenarios().putScenario(idOf(1), "Kasım fiyatları", {{"whole", {{"buyPrice", "99"}}}});
  EXPECT_EQ(renamed.name, "Kasım fiyatları");
  EXPECT_EQ(renamed.payload["whole"]["buyPrice"], "99");
  EXPECT_EQ(scenarios().scenarios().size(), 3u);
  try {
    scenarios().putScenario(idOf(4), "Ağaç", values);
    ADD_FAILURE() << "a second scenario took a name another holds";
  } catch (const DatabaseError& error) {
    EXPECT_STREQ(error.what(), "Senaryo saklanamadı: bu adla başka bir senaryo var");
  }
  EXPECT_TRUE(scenarios().removeScenario(idOf(2)));
  EXPECT_FALSE(scenarios().removeScenario(idOf(2)));
  EXPECT_EQ(scenarios().scenarios().size(), 2u);
}

TEST_P(StorageContract, AValueIsWrittenOnlyOverTheVersionItsWriterRead) {
  const std::string key = "standards.saved";
  EXPECT_EQ(values().getVersioned(key).version, 0);
  EXPECT_FALSE(values().getVersioned(key).value);
  const auto first = values().putIfVersion(key, {{"whole", {{"buyPrice", "103,00"}}}}, 0);
  ASSERT_TRUE(first.written);
  EXPECT_GT(first.stored.version, 0);
  // A second computer that read nothing and writes now finds the first one's value instead.
  const auto late = values().putIfVersion(key, {{"whole", {{"buyPrice", "99,00"}}}}, 0);
  EXPECT_FALSE(late.written);
  EXPECT_EQ(late.stored.version, first.stored.version);
  EXPECT_EQ((*late.stored.value)["whole"]["buyPrice"], "103,00");
  const auto second = values().putIfVersion(key, {{"whole", {{"buyPrice", "101,50"}}}}, first.stored.version);
  ASSERT_TRUE(second.written);
  EXPECT_GT(second.stored.version, first.stored.version);
  EXPECT_FALSE(values().removeIfVersion(key, first.stored.version).written);
  EXPECT_EQ((*values().getVersioned(key).value)["whole"]["buyPrice"], "101,50");
  EXPECT_TRUE(values().removeIfVersion(key, second.stored.version).written);
  EXPECT_FALSE(values().getVersioned(key).value);
  values().put(key, {{"whole", {{"buyPrice", "100,00"}}}});
  EXPECT_GT(values().getVersioned(key).version, second.stored.version);
  EXPECT_TRUE(values().remove(key));
  EXPECT_FALSE(values().remove(key));
}

INSTANTIATE_TEST_SUITE_P(BothStorages, StorageContract, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& each) { return std::string(each.param); });

// --- What only a shared server has to hold to ---------------------------------------------------

TEST(SharedServer, ShiftsSavedAtOnceFromEightConnectionsAreAllKept) {
  ScratchDatabase scratch;
  PostgresStorage first(programSettings(scratch.name()), {"Merkez Tesis", "ofis"});
  const auto& shift = savedShift();
  std::vector<std::thread> savers;
  std::atomic<int> failures{0};
  for (int computer = 0; computer < 8; ++computer) {
    savers.emplace_back([&, computer] {
      try {
        PostgresStorage storage(programSettings(scratch.name()), {"Merkez Tesis", "pc-" + std::to_string(computer)});
        for (int n = 0; n < 25; ++n) {
          storage.addRecord(idOf(computer * 100 + n), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
        }
      } catch (const DatabaseError& error) {
        ADD_FAILURE() << error.what();
        ++failures;
      }
    });
  }
  for (auto& saver : savers) saver.join();
  EXPECT_EQ(failures.load(), 0);
  const auto listed = first.recordsBetween("2026-11-01", "2026-11-30");
  std::set<std::string> ids;
  for (const auto& record : listed) ids.insert(record.id);
  EXPECT_EQ(listed.size(), 200u);
  EXPECT_EQ(ids.size(), 200u);
}

TEST(SharedServer, TwoProgramsCreatingTheTablesAtOnceBothStart) {
  ScratchDatabase scratch;
  const auto settings = programSettings(scratch.name());
  std::vector<pid_t> children;
  for (int program = 0; program < 2; ++program) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 0;
      try {
        PostgresStorage storage(settings, {"Merkez Tesis", "pc-" + std::to_string(program)});
        storage.addRecord(idOf(program + 1), "2026-11-02", "Gündüz", savedShift()["summary"], savedShift()["payload"]);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "program %d: %s\n", program, error.what());
        status = 1;
      }
      std::fflush(stderr);
      ::_exit(status);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a program failed to start on the new database";
  }
  PostgresStorage after(settings, {"Merkez Tesis", "ofis"});
  EXPECT_EQ(after.recordsBetween("2026-11-01", "2026-11-30").size(), 2u);
  PostgresConnection check(settings);
  EXPECT_EQ(check.exec("SELECT count(*) FROM verimora_schema", {}, "schema").integer(0, 0), 1);
}

TEST(SharedServer, EveryRecordNamesItsPlantAndComputerAndListingsKeepToThePlant) {
  ScratchDatabase scratch;
  const auto settings = programSettings(scratch.name());
  PostgresStorage merkez(settings, {"Merkez Tesis", "ofis-1"});
  PostgresStorage ikinci(settings, {"İkinci Tesis", "saha-2"});
  const auto& shift = savedShift();
  merkez.addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
  ikinci.addRecord(idOf(2), "2026-11-02", "Akşam", shift["summary"], shift["payload"]);
  ikinci.addRecord(idOf(3), "2025-03-04", "Akşam", shift["summary"], shift["payload"]);

  ASSERT_EQ(merkez.recordsBetween("2026-11-01", "2026-11-30").size(), 1u);
  EXPECT_EQ(merkez.recordsBetween("2026-11-01", "2026-11-30")[0].id, idOf(1));
  EXPECT_EQ(merkez.recordYears(), (std::vector<int>{2026}));
  merkez.showAllPlants(true);
  EXPECT_EQ(merkez.recordsBetween("2026-11-01", "2026-11-30").size(), 2u);
  EXPECT_EQ(merkez.recordYears(), (std::vector<int>{2025, 2026}));

  PostgresConnection raw(settings);
  const auto rows = raw.exec("SELECT plant, computer FROM verimora_records WHERE id = $1", {idOf(2)}, "check");
  ASSERT_EQ(rows.count(), 1);
  EXPECT_EQ(rows.text(0, 0), "İkinci Tesis");
  EXPECT_EQ(rows.text(0, 1), "saha-2");
}

TEST(SharedServer, AConnectionThatCannotBeMadeSaysPreciselyWhy) {
  const auto& server = testServer();
  const auto problem = [](PostgresSettings settings) -> std::string {
    settings.connectTimeout = std::chrono::seconds(3);
    try {
      PostgresConnection connection(settings);
    } catch (const DatabaseError& error) {
      return error.what();
    }
    return "connected";
  };
  auto good = programSettings("verimora");
  EXPECT_EQ(problem(good), "connected");

  auto wrongPassword = good;
  wrongPassword.password = "yanlış";
  EXPECT_EQ(problem(wrongPassword), "Kullanıcı adı veya parola yanlış (verimora)");

  auto noPassword = good;
  noPassword.password.clear();
  EXPECT_EQ(problem(noPassword), "Paylaşılan sunucunun parolası girilmedi: Ayarlar → Veri Konumu'nda parolayı girin");

  auto noDatabase = good;
  noDatabase.database = "olmayan_veritabani";
  EXPECT_EQ(problem(noDatabase), "Sunucuda \"olmayan_veritabani\" adlı veritabanı yok");

  auto plain = good;
  plain.tls = PostgresTls::Disabled;
  plain.caFile.clear();
  EXPECT_EQ(problem(plain), "Şifreli bağlantı kurulamadı: sunucu 127.0.0.1:" + std::to_string(good.port) +
                                " bu bağlantıyı şifresiz istiyor ya da reddediyor");

  auto otherAuthority = good;
  otherAuthority.caFile = server.value("otherCaFile", "");
  EXPECT_EQ(problem(otherAuthority),
            "Sunucunun sertifikası doğrulanamadı: sertifika verilen CA dosyasıyla veya sunucu adıyla eşleşmiyor");

  auto wrongName = good;
  wrongName.host = "localhost";  // the certificate names 127.0.0.1 and localhost, so this one connects
  EXPECT_EQ(problem(wrongName), "connected");

  auto closedPort = good;
  closedPort.port = 1;
  EXPECT_EQ(problem(closedPort), "Sunucuya ulaşılamadı: 127.0.0.1:1 bağlantıyı kabul etmiyor");
  // Whatever went wrong, the password never shows.
  for (const auto& settings : {wrongPassword, noDatabase, plain, otherAuthority, closedPort}) {
    EXPECT_EQ(problem(settings).find(good.password), std::string::npos);
  }
}

TEST(SharedServer, TheCertificateRoleSignsInWithItsClientCertificateOnly) {
  const auto& server = testServer();
  const auto problem = [](PostgresSettings settings) -> std::string {
    settings.connectTimeout = std::chrono::seconds(3);
    try {
      PostgresConnection connection(settings);
      return "connected as " + std::string(connection.exec("SELECT current_user", {}, "who").text(0, 0));
    } catch (const DatabaseError& error) {
      return error.what();
    }
  };
  auto certified = programSettings("verimora");
  certified.user = server.value("certUser", "verimora_cert");
  certified.password.clear();
  certified.clientCertFile = server.value("clientCert", "");
  certified.clientKeyFile = server.value("clientKey", "");
  EXPECT_EQ(problem(certified), "connected as verimora_cert");
  // The password role is not asked for a certificate now that the server can check one.
  EXPECT_EQ(problem(programSettings("verimora")), "connected as verimora");

  const auto scratch = fs::temp_directory_path() / ("verimora-client-files-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  const auto openKey = scratch / "open.key";
  fs::copy_file(certified.clientKeyFile, openKey, fs::copy_options::overwrite_existing);
  fs::permissions(openKey,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  const auto notACertificate = scratch / "not-a-certificate.crt";
  std::ofstream(notACertificate) << "Bu bir sertifika değil\n";
  const std::string missing = (scratch / "yok.crt").string();

  struct Case {
    const char* name;
    std::string cert;
    std::string key;
    std::string problem;
  };
  const std::string cert = certified.clientCertFile;
  const std::string key = certified.clientKeyFile;
  const std::vector<Case> cases = {
      {"no certificate", "", "",
       "Sunucu bu kullanıcı için istemci sertifikası istiyor: Veri Konumu'nda sertifika ve anahtar dosyasını girin"},
      {"the other authority's certificate", server.value("strangerCert", ""), server.value("strangerKey", ""),
       "Sunucu istemci sertifikasını kabul etmedi: sertifikayı sunucunun güvendiği bir CA imzalamamış"},
      {"another role's certificate", server.value("otherUserCert", ""), server.value("otherUserKey", ""),
       "Sunucu istemci sertifikasını kabul etmedi: sertifika \"verimora_cert\" kullanıcısına ait değil"},
      {"a missing certificate file", missing, key, "İstemci sertifikası dosyası bulunamadı: " + missing},
      {"a missing key file", cert, missing, "İstemci sertifikasının anahtar dosyası bulunamadı: " + missing},
      {"a key without its certificate", "", key,
       "İstemci sertifikasıyla girişte sertifika dosyası ile anahtar dosyası birlikte gerekli"},
      {"a folder for the certificate", scratch.string(), key,
       "İstemci sertifikası dosyası okunamadı: " + scratch.string()},
      {"a file holding no certificate", notACertificate.string(), key,
       "İstemci sertifikası dosyası okunamadı: " + notACertificate.string()},
      {"a key others can read", cert, openKey.string(),
       "İstemci sertifikasının anahtar dosyasını başkaları da okuyabiliyor; yalnızca sahibi okuyabilmeli (chmod "
       "600): " +
           openKey.string()},
      {"a key of another certificate", cert, server.value("strangerKey", ""),
       "İstemci sertifikası ile anahtar dosyası birbirine ait değil"},
  };
  for (const auto& each : cases) {
    auto settings = certified;
    settings.clientCertFile = each.cert;
    settings.clientKeyFile = each.key;
    EXPECT_EQ(problem(settings), each.problem) << each.name;
  }
  fs::remove_all(scratch);
}

// The server process of `database` that waits for the test's advisory lock, other than `besides`;
// 0 when none comes within a minute. `watcher` must be outside a transaction, which would see the
// server's activity as it was at the transaction's start.
int lockWaiter(const PostgresConnection& watcher, const std::string& database, int besides) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < until) {
    const auto rows = watcher.exec(
        "SELECT pid FROM pg_stat_activity WHERE datname = $1 AND wait_event_type = 'Lock' "
        "AND wait_event = 'advisory' AND pid <> $2::integer AND pid <> pg_backend_pid()",
        {database, std::to_string(besides)}, "waiting saves");
    if (rows.count() > 0) return static_cast<int>(rows.integer(0, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

TEST(SharedServer, ASaveWhoseServerProcessEndsHalfWayIsMadeAgainOnceOrRefusedWithNothingWritten) {
  ScratchDatabase scratch;
  const auto settings = programSettings(scratch.name());
  PostgresStorage saver(settings, {"Merkez Tesis", "ofis"});
  const auto& shift = savedShift();
  saver.addRecord(idOf(1), "2026-11-02", "Gündüz", shift["summary"], shift["payload"]);
  PostgresConnection test(settings);
  PostgresConnection watcher(settings);
  // A save's row is written, then the save waits for a lock the test holds: half-way, its
  // transaction open, until the test ends its server process.
  test.exec(
      "CREATE FUNCTION wait_for_the_test() RETURNS trigger LANGUAGE plpgsql AS "
      "$$ BEGIN PERFORM pg_advisory_xact_lock(4242); RETURN NEW; END $$",
      {}, "trigger");
  test.exec(
      "CREATE TRIGGER wait_for_the_test AFTER INSERT ON verimora_records FOR EACH ROW "
      "EXECUTE FUNCTION wait_for_the_test()",
      {}, "trigger");
  const auto count = [&](int n) {
    return test.exec("SELECT count(*) FROM verimora_records WHERE id = $1", {idOf(n)}, "count").integer(0, 0);
  };
  const auto endProcess = [&](int pid) {
    const auto ended = watcher.exec("SELECT pg_terminate_backend($1::integer)", {std::to_string(pid)}, "terminate");
    EXPECT_EQ(ended.text(0, 0), "t") << "the server did not end process " << pid;
  };
  // Ends the save's server process `times` times, then lets it go on; what the save answered.
  const auto saveEndedHalfWay = [&](int n, int times) {
    test.exec("BEGIN", {}, "lock");
    test.exec("SELECT pg_advisory_xact_lock(4242)", {}, "lock");
    std::string answer;
    std::thread saving([&] {
      try {
        saver.addRecord(idOf(n), "2026-11-03", "Akşam", shift["summary"], shift["payload"]);
        answer = "saved";
      } catch (const DatabaseError& error) {
        answer = error.what();
      }
    });
    int ended = 0;
    for (int time = 0; time < times; ++time) {
      const int waiting = lockWaiter(watcher, scratch.name(), ended);
      EXPECT_NE(waiting, 0) << "the save never waited for the lock (round " << time + 1 << ")";
      if (waiting == 0) break;
      endProcess(waiting);
      ended = waiting;
    }
    if (times == 1) {
      // Made again on a new connection, it waits once more; nothing of the ended try is there.
      EXPECT_NE(lockWaiter(watcher, scratch.name(), ended), 0) << "the save was not made again";
    }
    test.exec("COMMIT", {}, "lock");
    saving.join();
    return answer;
  };

  EXPECT_EQ(saveEndedHalfWay(2, 2), "Kayıt saklanamadı: sunucuyla bağlantı iki kez koptu; hiçbir şey yazılmadı");
  EXPECT_EQ(count(2), 0);
  EXPECT_FALSE(saver.findRecord(idOf(2)));

  EXPECT_EQ(saveEndedHalfWay(3, 1), "saved");
  EXPECT_EQ(count(3), 1);
  EXPECT_EQ(saver.findRecord(idOf(3))->shift, "Akşam");
  EXPECT_EQ(saver.recordsBetween("2026-11-01", "2026-11-30").size(), 2u);
}

}  // namespace
}  // namespace verimora

namespace verimora {
namespace {

TEST(SharedServerAddress, IsReadIntoSettingsAndNeverCarriesAPassword) {
  const auto read = parsePostgresAddress(
      "postgresql://fabrika%20m%C3%BCd%C3%BCr%C3%BC@db.ornek.com.tr:6432/verimora_uretim?sslmode=verify-full&"
      "sslrootcert=/etc/ssl/%C5%9Firket-ca.crt");
  EXPECT_EQ(read.user, "fabrika müdürü");
  EXPECT_EQ(read.host, "db.ornek.com.tr");
  EXPECT_EQ(read.port, 6432);
  EXPECT_EQ(read.database, "verimora_uretim");
  EXPECT_EQ(read.tls, PostgresTls::VerifyFull);
  EXPECT_EQ(read.caFile, "/etc/ssl/şirket-ca.crt");
  EXPECT_TRUE(read.password.empty());
  const auto plain = parsePostgresAddress("postgres://verimora@[::1]/verimora");
  EXPECT_EQ(plain.host, "::1");
  EXPECT_EQ(plain.port, 5432);
  EXPECT_EQ(plain.tls, PostgresTls::Required);

  const std::string noPassword =
      "Parola sunucu adresine yazılmaz: PGPASSWORD ortam değişkenini ya da --password-file dosyasını kullanın";
  for (const auto& [address, reason] : std::vector<std::pair<std::string, std::string>>{
           {"postgresql://verimora:gizli@127.0.0.1/verimora", noPassword},
           {"postgresql://verimora@127.0.0.1/verimora?password=gizli", noPassword},
           {"mysql://verimora@127.0.0.1/verimora", "Sunucu adresi postgresql:// ile başlamalı"},
           {"postgresql://verimora@127.0.0.1",
            "Sunucu adresinde veritabanı adı yok (postgresql://KULLANICI@SUNUCU:PORT/VERİTABANI)"},
           {"postgresql://127.0.0.1/verimora", "Sunucu adresinde kullanıcı adı yok"},
           {"postgresql://verimora@127.0.0.1:99999/verimora", "Sunucu adresindeki bağlantı noktası geçersiz: 99999"},
           {"postgresql://verimora@127.0.0.1/verimora?sslmode=prefer",
            "sslmode require, verify-full veya disable olmalı: prefer"},
           {"postgresql://verimora@127.0.0.1/verimora?sslmode=verify-full",
            "sslmode=verify-full için CA dosyası gerekli (sslrootcert=…)"},
       }) {
    try {
      parsePostgresAddress(address);
      ADD_FAILURE() << address << " was taken";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), reason) << address;
    }
  }
}

TEST(SharedServerAddress, APasswordFileMustBeTheUsersAlone) {
  const auto file = fs::temp_directory_path() / ("verimora-password-" + std::to_string(::getpid()));
  std::ofstream(file) << "çok gizli\n";
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readPasswordFile(file), "çok gizli");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_THROW(readPasswordFile(file), std::invalid_argument);
  fs::remove(file);
  EXPECT_THROW(readPasswordFile(file), std::invalid_argument);
}

}  // namespace
}  // namespace verimora

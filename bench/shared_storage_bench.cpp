// The record commands over 100,000 shifts of 10 plants on a PostgreSQL server on this machine,
// beside the same shifts in the SQLite file: a month as the month screen reads it (its records
// with their sums, one answer), a year's sums, one save; then 10 computers saving 1,000 shifts
// each at once, counted afterwards. Prints figures only.
//
//   bench/shared_storage.sh            starts a server of its own, runs this, stops it
//   shared_storage_bench CONNECTION.json SAVED_SHIFT.json [RUNS]

#include "bridge/host_commands.hpp"
#include "records/outbox_storage.hpp"
#include "storage/database.hpp"
#include "storage/postgres_storage.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using verimora::PostgresSettings;

// Fills a server table and a SQLite file with the same generated shifts, then times the same host
// commands over both through one dispatch path. The timed reads come before the saves, and saved
// shifts carry 2026 dates, outside the years being read. Each group of saves has its own id block,
// so none collides with the loaded shifts or with another group. The last two parts write under a
// date of their own each and count the rows of that date on the server.
constexpr int kShifts = 100000;
constexpr int kPlants = 10;
constexpr int kDays = 3650;  // 2016 to the end of 2025
constexpr int kClients = 10;
constexpr int kSavesPerClient = 1000;
constexpr int kOutboxShifts = 500;

// Plants are numbered from 0 in the code and from 1 in their names, so plantName(3) is "Tesis 4".
// The names must match those that loadServer builds in SQL, or the one-plant figures would read no
// shifts.
std::string plantName(int plant) { return "Tesis " + std::to_string(plant + 1); }

// Builds a UUID-shaped id of 36 characters, plus the closing zero. The block is written in hex and
// n in decimal: idOf(7, 100) gives 00000064-0000-4000-8000-000000000007.
std::string idOf(int n, int block = 0) {
  char id[37];
  std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012d", block, n);
  return id;
}

// Takes its own copy to sort, so the caller's order is kept. It needs at least one time; 21 runs
// give the 11th smallest, and an even count the upper of the two middle ones.
double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// For 21 runs the index is 21 * 9 / 10 = 18, the 19th smallest time.
double p90(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[std::min(times.size() - 1, times.size() * 9 / 10)];
}

// The median and p90 of `runs` calls, in ms.
std::pair<double, double> timed(int runs, const std::function<void(int)>& call) {
  // The first call counts like the others, with no warm-up. Each call gets its run number, so
  // callers can ask for a different period each time.
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    call(run);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return {median(times), p90(times)};
}

// The goal is text printed beside the figures; nothing compares the two.
void row(const std::string& what, const std::string& where, std::pair<double, double> figure, const char* goal) {
  std::printf("%-44s %-34s %9.1f %9.1f  %s\n", what.c_str(), where.c_str(), figure.first, figure.second, goal);
}

// A failed command throws out of the timing, so a quick error reply cannot pass for a quick
// answer.
void dispatchOk(const verimora::HostCommandTable& table, const char* name, const json& args) {
  const auto reply = table.dispatch(name, args);
  if (!reply.ok()) throw std::runtime_error(std::string(name) + ": " + reply.error());
}

PostgresSettings settingsOf(const json& server) {
  PostgresSettings settings;
  settings.host = server["host"];
  settings.port = server["port"];
  settings.database = server["database"];
  settings.user = server["user"];
  settings.password = server["password"];
  // PostgreSQL's verify-full checks the server's certificate against the CA and its name against
  // the host, so the connection file must use the host name the certificate carries.
  settings.tls = verimora::PostgresTls::VerifyFull;
  settings.caFile = server["caFile"];
  return settings;
}

// The shifts spread over the plants and ten years, two or three a plant's day.
std::string dateOf(int n) {
  // Ten consecutive numbers share a day, one for each plant, and the days wrap after 3650. Shifts
  // 0 to 9 fall on 2016-01-01, 10 to 19 on the next day, and 36500 is back on the first. That
  // makes 10,000 shifts a plant over 3650 days.
  const int day = (n / kPlants) % kDays;
  const auto date = std::chrono::sys_days{std::chrono::year{2016} / 1 / 1} + std::chrono::days{day};
  const std::chrono::year_month_day ymd{date};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return text;
}

// Repeats in SQL what idOf, plantName and dateOf do in C++. The 10 and 3650 in the statement are
// kPlants and kDays written out, so they must change together with the constants. The series
// includes its end, hence the minus 1: it runs from 0 to 99,999.
void loadServer(const PostgresSettings& settings, const std::string& summary) {
  verimora::PostgresConnection connection(settings);
  connection.transaction("load", [&] {
    // One statement for the lot: the bench measures reading, not loading.
    connection.exec(
        "INSERT INTO verimora_records (id, plant, computer, date, shift, summary, payload) "
        "SELECT lpad(to_hex(0), 8, '0') || '-0000-4000-8000-' || lpad(n::text, 12, '0'), "
        "'Tesis ' || (n % 10 + 1), 'bench', DATE '2016-01-01' + ((n / 10) % 3650), "
        "CASE WHEN n % 3 = 0 THEN 'Akşam' ELSE 'Gündüz' END, $1, '{}' "
        "FROM generate_series(0, $2::integer - 1) AS n",
        {summary, std::to_string(kShifts)}, "load");
  });
  // Refreshes the planner's statistics after the bulk insert, so the timed queries are not planned
  // as if the table were still empty.
  connection.exec("ANALYZE verimora_records", {}, "analyze");
}

// Writes through SQLite directly, so the records table must already exist: main opens the Database
// on this path first. The rows have no plant, which is why the file's figures always cover all
// ten.
void loadFile(const fs::path& path, const std::string& summary) {
  sqlite3* raw = nullptr;
  sqlite3_open(path.c_str(), &raw);
  // One transaction around all the inserts spares a commit, and its disk sync, for each of the
  // 100,000 rows.
  sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(raw,
                     "INSERT INTO records (id, date, shift, created_at, summary, payload) "
                     "VALUES (?1, ?2, ?3, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?4, '{}')",
                     -1, &insert, nullptr);
  for (int n = 0; n < kShifts; ++n) {
    const auto id = idOf(n);
    const auto date = dateOf(n);
    // A binding outlives the reset, while id and date end with each turn of the loop, so SQLite is
    // told to copy them. The shift names are literals and need no copy.
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, n % 3 == 0 ? "Akşam" : "Gündüz", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, summary.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "kullanım: shared_storage_bench CONNECTION.json SAVED_SHIFT.json [RUNS]\n";
    return 2;
  }
  const auto server = json::parse(std::ifstream(argv[1]));
  const auto shift = json::parse(std::ifstream(argv[2]))["record"];
  const int runs = argc > 3 ? std::stoi(argv[3]) : 21;
  const auto settings = settingsOf(server);
  // The same summary, as JSON text, goes into each loaded row on both sides, so the sums have
  // equal work to do.
  const std::string summary = shift["summary"].dump();

  // The process id keeps two benches running at once out of each other's files.
  const fs::path folder = fs::temp_directory_path() / ("verimora-shared-bench-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  auto file = verimora::Database::open(folder / "verimora.db");

  verimora::PostgresStorage shared(settings, {plantName(3), "bench"});
  shared.serverVersion();  // makes the tables

  auto load = std::chrono::steady_clock::now();
  loadServer(settings, summary);
  const double serverLoad = std::chrono::duration<double>(std::chrono::steady_clock::now() - load).count();
  load = std::chrono::steady_clock::now();
  loadFile(folder / "verimora.db", summary);
  const double fileLoad = std::chrono::duration<double>(std::chrono::steady_clock::now() - load).count();
  std::printf("%d shifts of %d plants, 2016 to 2025, loaded in %.1f s (server) and %.1f s (file)\n\n", kShifts, kPlants,
              serverLoad, fileLoad);

  // The table is given a bare pointer, so the storage behind it must stay alive for as long as
  // commands are dispatched.
  const auto tableOver = [](verimora::RecordStorage* records) {
    verimora::HostCommandOptions options;
    options.records = records;
    return verimora::makeHostCommands(std::move(options));
  };
  const auto serverTable = tableOver(&shared);
  const auto fileTable = tableOver(file.database.get());

  std::printf("%-44s %-34s %9s %9s  %s\n", "figure (ms)", "where", "median", "p90", "goal");
  // With no "plants" argument the server's figure is for the storage's own plant, Tesis 4.
  const json ownPlant = json::object();
  const json everyPlant = {{"plants", "all"}};
  const auto month = [&](const verimora::HostCommandTable& table, const json& plants) {
    return timed(runs, [&](int run) {
      auto args = plants;
      // Year and month advance together: run 0 reads January 2016, run 1 February 2017, run 12
      // January 2018. A pair returns only after 60 runs, so the default 21 read 21 different
      // months.
      args.update({{"year", 2016 + run % 10}, {"month", 1 + run % 12}});
      dispatchOk(table, "records_month", args);
    });
  };
  const auto year = [&](const verimora::HostCommandTable& table, const char* command, const json& plants) {
    return timed(runs, [&](int run) {
      auto args = plants;
      // The years repeat after ten runs, so with 21 runs each is read at least twice.
      args["year"] = 2016 + run % 10;
      dispatchOk(table, command, args);
    });
  };
  row("month report (records_month)", "PostgreSQL, one plant (~83 shifts)", month(serverTable, ownPlant), "<= 50");
  row("month report (records_month)", "PostgreSQL, all plants (~830)", month(serverTable, everyPlant), "<= 50");
  row("month report (records_month)", "SQLite file, the same 100,000 (~830)", month(fileTable, ownPlant), "");
  row("year report (records_month_totals)", "PostgreSQL, one plant (~1,000)",
      year(serverTable, "records_month_totals", ownPlant), "<= 100");
  row("year report (records_month_totals)", "PostgreSQL, all plants (~10,000)",
      year(serverTable, "records_month_totals", everyPlant), "<= 100");
  row("year report by plant (records_year_plants)", "PostgreSQL, all plants (~10,000)",
      year(serverTable, "records_year_plants", json::object()), "<= 100");
  row("year report (records_month_totals)", "SQLite file, the same 100,000 (~10,000)",
      year(fileTable, "records_month_totals", ownPlant), "");
  // What of it is reading the rows, and what is adding them up on this side.
  row("  of it: the year's rows alone", "PostgreSQL, all plants",
      timed(runs,
            [&](int run) {
              // Calls the storage directly, past the command table. The gap to the all-plants year
              // figure above is the cost of everything but fetching the rows.
              shared.recordsBetween(std::to_string(2016 + run % 10) + "-01-01",
                                    std::to_string(2016 + run % 10) + "-12-31", verimora::PlantScope::AllPlants);
            }),
      "");
  row("  of it: the year's rows alone", "SQLite file",
      timed(runs,
            [&](int run) {
              file.database->recordsBetween(std::to_string(2016 + run % 10) + "-01-01",
                                            std::to_string(2016 + run % 10) + "-12-31");
            }),
      "");
  // The counter runs on across both save rows and the block differs too, so each save is a new
  // record and not a repeat of an id.
  int saved = 0;
  const auto save = [&](const verimora::HostCommandTable& table, int block) {
    return timed(runs, [&](int) {
      dispatchOk(table, "records_save",
                 {{"id", idOf(saved++, block)},
                  {"date", "2026-11-02"},
                  {"shift", "Gündüz"},
                  {"summary", shift["summary"]},
                  {"payload", shift["payload"]}});
    });
  };
  row("one save (records_save)", "PostgreSQL", save(serverTable, 1), "<= 20");
  row("one save (records_save)", "SQLite file", save(fileTable, 2), "");

  // Ten computers at once, each on its own connection.
  std::atomic<int> failures{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> clients;
  for (int client = 0; client < kClients; ++client) {
    // The client number is captured by value because the loop changes it while threads are
    // starting. The JSON shift is const and shared, and the threads just read it.
    clients.emplace_back([&, client] {
      // An exception that left the thread would terminate the whole program. Caught here, it costs
      // this client its remaining saves, which then show up as lost.
      try {
        verimora::PostgresStorage storage(settings, {plantName(client), "pc-" + std::to_string(client)});
        for (int n = 0; n < kSavesPerClient; ++n) {
          // Blocks 100 to 109 give each client ids of its own, 10,000 different ones in all.
          storage.addRecord(idOf(n, 100 + client), "2026-12-01", "Gece", shift["summary"], json::object());
        }
      } catch (const std::exception& error) {
        std::cerr << "client " << client << ": " << error.what() << '\n';
        ++failures;
      }
    });
  }
  // All clients must be done before the clock is read and the rows are counted.
  for (auto& client : clients) client.join();
  const double together = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  verimora::PostgresConnection count(settings);
  const auto rows = count.exec(
      "SELECT count(*), count(DISTINCT id) FROM verimora_records WHERE date = DATE '2026-12-01'", {}, "count");
  // Lost is measured from the distinct ids and duplicated from the surplus rows: 9,990 rows with
  // 9,990 distinct ids mean 10 lost and none duplicated.
  const auto kept = rows.integer(0, 0);
  const auto distinct = rows.integer(0, 1);
  std::printf("\n%d computers saving %d shifts each at once: %.1f s; kept %lld of %d, lost %lld, duplicated %lld%s\n",
              kClients, kSavesPerClient, together, static_cast<long long>(kept), kClients * kSavesPerClient,
              static_cast<long long>(kClients * kSavesPerClient - distinct), static_cast<long long>(kept - distinct),
              failures > 0 ? " (with failures, above)" : "");

  // A computer that saved while the server was away: its outbox sent once the server is back.
  auto outboxFile = verimora::Database::open(folder / "outbox.db");
  // Works on a copy, so the real settings keep their port. The changed port stands in for a server
  // that cannot be reached.
  auto away = settings;
  away.port = 1;
  verimora::PostgresStorage unreachable(away, {plantName(3), "bench"});
  verimora::OutboxRecordStorage offline(unreachable, *outboxFile.database);
  for (int n = 0; n < kOutboxShifts; ++n) {
    offline.addRecord(idOf(n, 200), "2026-12-02", "Akşam", shift["summary"], shift["payload"]);
  }
  // Shares the outbox file with the offline storage but has the working server behind it, so
  // sendWaiting finds the shifts that were left there.
  verimora::OutboxRecordStorage online(shared, *outboxFile.database);
  const auto sending = std::chrono::steady_clock::now();
  const auto sent = online.sendWaiting();
  const double sendTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - sending).count();
  // Asks the server itself over a separate connection, so the outbox's own count of what it sent
  // can be checked against the rows that arrived.
  const auto arrived = count.exec(
      "SELECT count(*), count(DISTINCT id) FROM verimora_records WHERE date = DATE '2026-12-02'", {}, "count");
  std::printf(
      "outbox of %d shifts sent after reconnection: %.2f s (goal <= 10 s); sent %zu, left %zu, on the server %lld "
      "(%lld distinct)\n",
      kOutboxShifts, sendTime, sent.sent, sent.waiting, static_cast<long long>(arrived.integer(0, 0)),
      static_cast<long long>(arrived.integer(0, 1)));
  // Both databases are closed before their folder is deleted.
  outboxFile.database.reset();
  file.database.reset();
  fs::remove_all(folder);
  return 0;
}

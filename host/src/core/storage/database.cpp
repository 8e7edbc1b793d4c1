#include "platform/file_system.hpp"
#include "storage/database_parts.hpp"

// The database as one object: opening (with recovery from a damaged or full disk), the whole-file
// check after start, and the one write path every change goes through.

#include "storage/private_folder.hpp"
#include "storage/safety_copy.hpp"

#include <iostream>
#include <utility>

namespace verimora {

using namespace database_parts;

namespace fs = std::filesystem;

void SqliteCloser::operator()(sqlite3* database) const noexcept { sqlite3_close_v2(database); }

Database::Database(SqliteHandle database, std::filesystem::path path, OpenReport report, DatabaseOptions options)
    : database_(std::move(database)),
      path_(std::move(path)),
      report_(std::move(report)),
      options_(std::move(options)) {}

Database::~Database() = default;

Database::Opened Database::open(const std::filesystem::path& path, DatabaseOptions options) {
  if (const auto failure = createPrivateFolder(path.parent_path()); !failure.empty()) throw DatabaseError(failure);
  OpenReport report;
  SqliteHandle database;
  const bool exists = entryExists(path);
  // Only a file can be a database: reading a pipe or a device would wait forever, and neither is ours
  // to set aside.
  if (std::error_code error; exists) {
    const auto status = std::filesystem::status(path, error);
    if (!error && !std::filesystem::is_regular_file(status)) {
      throw DatabaseError("Veritabanı açılamadı: " + platform::utf8Path(path) +
                          (std::filesystem::is_directory(status)
                               ? " bir klasör, veritabanı dosyası değil"
                               : " sıradan bir dosya değil (örneğin bir boru ya da aygıt)"));
    }
  }
  try {
    database = openForWriting(path, report);
  } catch (const DatabaseError& error) {
    // A full disk is no reason to keep the user from data: it is shown as it is, and the first write
    // once there is room opens it the usual way.
    if (!exists || !failedForFullDisk(error)) throw;
    database = openAsItIs(path);
    if (!database) throw;
    std::cerr << "verimora: " << error.what() << "; veriler olduğu gibi açıldı, yer açılana kadar değişiklikler "
              << "saklanamıyor\n";
    report.diskFull = true;
  }
  auto opened = std::unique_ptr<Database>(new Database(std::move(database), path, report, std::move(options)));
  return {std::move(opened), std::move(report)};
}

OpenReport Database::openReport() const { return report_; }

sqlite3* Database::connection() const {
  if (!database_) {
    throw DatabaseError("Veritabanı kullanılamıyor: bozuk dosya kenara alındı ama yerine yenisi açılamadı");
  }
  return database_.get();
}

std::filesystem::path Database::writeSafetyCopy() { return verimora::writeSafetyCopy(connection(), path_); }

OpenReport Database::checkWholeFile() {
  if (wholeFileChecked_ || !database_) return report_;
  std::string damage;
  try {
    damage = quickCheckDamage(database_.get(), "PRAGMA quick_check");
  } catch (const SqliteFailure& failure) {
    damage = damageOf(failure);
    if (damage.empty()) throw;  // not checked: the next call tries again
  }
  wholeFileChecked_ = true;
  if (damage.empty()) return report_;

  constexpr std::string_view action = "Bozuk veritabanının yerine yenisi açılamadı";
  struct Value {
    std::string key, value, updatedAt;
  };
  std::vector<Value> values;
  bool valuesRead = true;
  try {
    Statement select(database_.get(), "SELECT key, value, updated_at FROM kv", action);
    while (select.step()) {
      values.push_back(
          {std::string(select.columnText(0)), std::string(select.columnText(1)), std::string(select.columnText(2))});
    }
  } catch (const DatabaseError&) {
    values.clear();
    valuesRead = false;
  }
  // The file keeps exactly what it held: this session's writes stay in its WAL, which moves with it.
  sqlite3_db_config(database_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  database_.reset();
  fs::path aside;
  try {
    aside = setAside(path_, existingCompanions(path_));
  } catch (const DatabaseError&) {
    // Keep working on the damaged file as before the check rather than on nothing.
    database_ = openConnection(path_, SQLITE_OPEN_READWRITE, "Veritabanı açılamadı");
    throw;
  }
  report_ = {
      .recovered = true, .setAsidePath = platform::utf8Path(aside), .reason = std::move(damage), .keptValues = false};
  auto fresh = openConnection(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "Veritabanı oluşturulamadı");
  configure(fresh.get());
  migrate(fresh.get());
  WriteTransaction transaction(fresh.get(), action);
  Statement insert(fresh.get(), "INSERT INTO kv (key, value, updated_at) VALUES (?1, ?2, ?3)", action);
  for (const auto& value : values) {
    insert.reset();
    insert.bindText(1, value.key);
    insert.bindText(2, value.value);
    insert.bindText(3, value.updatedAt);
    insert.step();
  }
  transaction.commit();
  database_ = std::move(fresh);
  report_.keptValues = valuesRead;
  return report_;
}

void Database::commitWrite(std::string_view action, const std::function<void(sqlite3*)>& write) {
  reopenForWriting(database_, path_, report_, action);
  try {
    WriteTransaction transaction(connection(), action);
    write(connection());
    if (options_.beforeCommit) options_.beforeCommit();
    transaction.commit();
  } catch (const SqliteFailure& failure) {
    if (failure.diskFull()) report_.diskFull = true;
    throw;
  }
  report_.diskFull = false;
}

bool Database::deleteRow(std::string_view sql, std::string_view value, std::string_view action) {
  bool removed = false;
  commitWrite(action, [&](sqlite3* database) {
    Statement erase(database, sql, action);
    erase.bindText(1, value);
    erase.step();
    removed = sqlite3_changes(database) > 0;
  });
  return removed;
}

}  // namespace verimora

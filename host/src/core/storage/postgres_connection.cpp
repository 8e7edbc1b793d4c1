/*
 * Opens a libpq connection, restores its session settings after a reconnect and turns failures
 * into Turkish messages. The constructor connects and prepareSession fixes the date forms; after
 * that, statements pass through exec, which reopens a lost connection, hands the text to run and
 * throws when run returns nothing. run leaves the SQLSTATE in lastState_ and the message in
 * failure_, from which exec builds its error. transaction wraps exec and sets inTransaction_, the
 * flag that keeps exec from reconnecting between BEGIN and COMMIT.
 */
#include "storage/postgres_connection.hpp"

#include "platform/file_system.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>

namespace verimora {

namespace {

// Required leaves the switch and meets the last return, so a value outside the enum would also end
// in "require" and not in an unencrypted mode.
const char* tlsMode(PostgresTls tls) {
  switch (tls) {
    case PostgresTls::VerifyFull:
      return "verify-full";
    case PostgresTls::Disabled:
      return "disable";
    case PostgresTls::Required:
      break;
  }
  return "require";
}

// A plain, case-sensitive search, so the parts passed in must be spelled exactly as libpq, the
// server or the system writes them.
bool mentions(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The message of a failed statement without libpq's trailing newline.
std::string trimmed(const char* message) {
  std::string text = message == nullptr ? "" : message;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// libpq goes on without a client certificate it cannot find, and the server's refusal would then
// hide the reason; so both files are looked at first.
void checkClientFiles(const PostgresSettings& settings) {
  // Neither file set means a login without a client certificate, so there is nothing to look at;
  // one without the other is refused below.
  if (settings.clientCertFile.empty() && settings.clientKeyFile.empty()) return;
  if (settings.clientCertFile.empty() || settings.clientKeyFile.empty()) {
    throw DatabaseError("İstemci sertifikasıyla girişte sertifika dosyası ile anahtar dosyası birlikte gerekli");
  }
  const auto readable = [](const std::string& path, const std::string& what) {
    const auto file = platform::pathFromUtf8(path);
    std::error_code error;
    // With an error_code, status reports a failure through its result instead of throwing a
    // filesystem_error that callers expecting DatabaseError would miss.
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) throw DatabaseError(what + " bulunamadı: " + path);
    std::ifstream in(file, std::ios::binary);
    // A directory fails the regular-file test, a file this user may not open fails `!in`, and an
    // empty one is caught by peek.
    if (!std::filesystem::is_regular_file(status) || !in || in.peek() == std::ifstream::traits_type::eof()) {
      throw DatabaseError(what + " okunamadı: " + path);
    }
  };
  readable(settings.clientCertFile, "İstemci sertifikası dosyası");
  readable(settings.clientKeyFile, "İstemci sertifikasının anahtar dosyası");
}

}  // namespace

// The whole text must be a number: "42" gives 42, while "42a" stops early and throws. SQL NULL
// reads as an empty text and throws too, so callers with a nullable column ask isNull first.
std::int64_t PgRows::integer(int row, int column) const {
  const auto value = text(row, column);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size()) {
    throw DatabaseError("Sunucunun yanıtı okunamadı: bir tam sayı beklenirken \"" + std::string(value) + "\" geldi");
  }
  return number;
}

// libpq gives the count as text, and an empty text for a statement that has none, which becomes 0.
// An INSERT that skipped its row through ON CONFLICT DO NOTHING also gives 0, and callers rely on
// that to notice a held id.
std::int64_t PgRows::affected() const {
  const char* count = PQcmdTuples(result_.get());
  return count == nullptr || *count == '\0' ? 0 : std::stoll(count);
}

// The first match wins, so the order of the tests is part of the result: a narrow phrase must
// stand before a wider one found in the same message. A message that matches nothing is passed on
// whole at the end, so an unfamiliar reason still reaches the user.
std::string postgresConnectionProblem(std::string_view message, const PostgresSettings& settings) {
  const std::string server = settings.host + ":" + std::to_string(settings.port);
  if (mentions(message, "no password supplied")) {
    return "Paylaşılan sunucunun parolası girilmedi: Ayarlar → Veri Konumu'nda parolayı girin";
  }
  if (mentions(message, "password authentication failed")) {
    return "Kullanıcı adı veya parola yanlış (" + settings.user + ")";
  }
  if (mentions(message, "does not exist") && mentions(message, "database")) {
    return "Sunucuda \"" + settings.database + "\" adlı veritabanı yok";
  }
  if (mentions(message, "role") && mentions(message, "does not exist")) {
    return "Sunucuda \"" + settings.user + "\" adlı kullanıcı yok";
  }
  // The client certificate: this side's files first, then the server's refusal of what it was shown.
  if (mentions(message, "has group or world access")) {
    return "İstemci sertifikasının anahtar dosyasını başkaları da okuyabiliyor; yalnızca sahibi okuyabilmeli "
           "(chmod 600): " +
           settings.clientKeyFile;
  }
  // libpq words this as a certificate that does not match "private key file", so the test must
  // come before the one for that phrase, which would report an unreadable file instead. The same
  // holds for the group or world access test above.
  if (mentions(message, "certificate does not match private key") || mentions(message, "key values mismatch")) {
    return "İstemci sertifikası ile anahtar dosyası birbirine ait değil";
  }
  if (mentions(message, "private key file")) {
    return "İstemci sertifikasının anahtar dosyası okunamadı: " + settings.clientKeyFile;
  }
  if (mentions(message, "could not open certificate file") || mentions(message, "could not read certificate file")) {
    return "İstemci sertifikası dosyası okunamadı: " + settings.clientCertFile;
  }
  if (mentions(message, "certificate authentication failed")) {
    return "Sunucu istemci sertifikasını kabul etmedi: sertifika \"" + settings.user + "\" kullanıcısına ait değil";
  }
  if (mentions(message, "requires a valid client certificate") || mentions(message, "certificate required")) {
    return "Sunucu bu kullanıcı için istemci sertifikası istiyor: Veri Konumu'nda sertifika ve anahtar dosyasını girin";
  }
  if (mentions(message, "alert unknown ca") || mentions(message, "alert bad certificate") ||
      mentions(message, "alert certificate unknown")) {
    return "Sunucu istemci sertifikasını kabul etmedi: sertifikayı sunucunun güvendiği bir CA imzalamamış";
  }
  if (mentions(message, "certificate verify failed") || mentions(message, "does not match host name") ||
      mentions(message, "server certificate for")) {
    return "Sunucunun sertifikası doğrulanamadı: sertifika verilen CA dosyasıyla veya sunucu adıyla eşleşmiyor";
  }
  if (mentions(message, "root certificate file") || mentions(message, "could not read root certificate")) {
    return "CA dosyası okunamadı: " + settings.caFile;
  }
  // A refusal by the access rules can name both pg_hba.conf and "no encryption". Tested first, the
  // missing encryption is reported as the reason; the general access message below is left for the
  // other refusals.
  if (mentions(message, "server does not support SSL") || mentions(message, "SSL off") ||
      mentions(message, "no encryption")) {
    return "Şifreli bağlantı kurulamadı: sunucu " + server + " bu bağlantıyı şifresiz istiyor ya da reddediyor";
  }
  if (mentions(message, "pg_hba.conf")) {
    return "Sunucu bu bilgisayardan bu kullanıcıyla bağlantıyı kabul etmiyor (sunucunun erişim kuralları)";
  }
  if (mentions(message, "timeout expired")) return "Sunucuya ulaşılamadı: " + server + " zamanında yanıt vermedi";
  if (mentions(message, "could not translate host name")) return "Sunucu adı çözülemedi: " + settings.host;
  // The system's own part of the message follows the user's language ("Bağlantı reddedildi").
  if (mentions(message, "Connection refused") || mentions(message, "could not connect") ||
      mentions(message, "Is the server running") || mentions(message, "No route to host") ||
      mentions(message, "Network is unreachable") || mentions(message, "Bağlantı reddedildi")) {
    return "Sunucuya ulaşılamadı: " + server + " bağlantıyı kabul etmiyor";
  }
  return "Sunucuya bağlanılamadı: " + std::string(message);
}

PostgresConnection::PostgresConnection(const PostgresSettings& settings) : settings_(settings) {
  checkClientFiles(settings);
  const std::string port = std::to_string(settings.port);
  const std::string timeout = std::to_string(settings.connectTimeout.count());
  std::vector<const char*> keys;
  std::vector<const char*> values;
  // Stores the pointer, not the text, so each value must live until PQconnectdbParams returns.
  // That is why port, timeout, mode, name and encoding are named locals: a temporary passed here
  // would be gone by then. An empty setting is left out, and libpq falls back to its own default
  // for it.
  const auto add = [&](const char* key, const std::string& value) {
    if (value.empty()) return;
    keys.push_back(key);
    values.push_back(value.c_str());
  };
  add("host", settings.host);
  add("port", port);
  add("dbname", settings.database);
  add("user", settings.user);
  add("password", settings.password);
  add("connect_timeout", timeout);
  add("sslrootcert", settings.caFile);
  add("sslcert", settings.clientCertFile);
  add("sslkey", settings.clientKeyFile);
  const std::string mode = tlsMode(settings.tls);
  add("sslmode", mode);
  const std::string name = "Verimora PRO";
  add("application_name", name);
  // Text in and out is UTF-8 whatever the server's own encoding.
  const std::string encoding = "UTF8";
  add("client_encoding", encoding);
  // libpq finds the end of both lists by the null keyword.
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // The last argument, 0, keeps libpq from expanding dbname as a connection string, so a database
  // name containing "=" stays a name.
  connection_.reset(PQconnectdbParams(keys.data(), values.data(), 0));
  if (connection_ == nullptr) throw DatabaseError("Sunucuya bağlanılamadı: bellek yetmedi");
  if (PQstatus(connection_.get()) != CONNECTION_OK) {
    throw ServerUnreachable(postgresConnectionProblem(trimmed(PQerrorMessage(connection_.get())), settings));
  }
  // The server's notices ("already exists, skipping") are for people at its console, not this program's output.
  PQsetNoticeProcessor(
      connection_.get(), [](void*, const char*) {}, nullptr);
  prepareSession();
}

void PostgresConnection::prepareSession() const {
  // Dates and times in one form whatever the server is set to.
  exec("SET datestyle = 'ISO, YMD'; SET TimeZone = 'UTC'", {}, "Bağlantı hazırlanamadı");
}

void PostgresConnection::reopenIfLost(std::string_view action) const {
  if (PQstatus(connection_.get()) == CONNECTION_OK) return;
  // Statements after a lost connection would run outside the transaction they belong to.
  if (inTransaction_) throw ServerUnreachable(std::string(action) + ": sunucuyla bağlantı koptu");
  // PQreset connects again with the same parameters but starts a new session, so what
  // prepareSession set is lost and must be set again. client_encoding is a connection parameter
  // and comes back by itself.
  PQreset(connection_.get());
  if (PQstatus(connection_.get()) != CONNECTION_OK) {
    throw ServerUnreachable(std::string(action) + ": " +
                            postgresConnectionProblem(trimmed(PQerrorMessage(connection_.get())), settings_));
  }
  prepareSession();
}

PgRows PostgresConnection::exec(std::string_view sql, const std::vector<PgParam>& params,
                                std::string_view action) const {
  reopenIfLost(action);
  auto rows = run(sql, params);
  // A connection that dropped while idle is only noticed by the next statement: outside a
  // transaction that statement has done nothing, so it is sent once more on a new connection.
  if (!rows && PQstatus(connection_.get()) != CONNECTION_OK && !inTransaction_) {
    reopenIfLost(action);
    rows = run(sql, params);
  }
  if (rows) return std::move(*rows);
  if (PQstatus(connection_.get()) != CONNECTION_OK) {
    throw ServerUnreachable(std::string(action) + ": sunucuyla bağlantı koptu");
  }
  throw DatabaseError(std::string(action) + ": " + failure_);
}

std::optional<PgRows> PostgresConnection::run(std::string_view sql, const std::vector<PgParam>& params) const {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
  // PQexec needs a terminated string, which a string_view does not promise.
  const std::string text(sql);
  // Without parameters PQexec is used, which accepts several statements in one text;
  // prepareSession and the schema steps depend on that, as PQexecParams takes a single one. The
  // null type list leaves the types to the server, hence casts such as `$4::date` in the SQL. A
  // null value pointer is SQL NULL, and the final 0 asks for text results.
  PgResultHandle result(params.empty() ? PQexec(connection_.get(), text.c_str())
                                       : PQexecParams(connection_.get(), text.c_str(), static_cast<int>(params.size()),
                                                      nullptr, values.data(), nullptr, nullptr, 0));
  const auto status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    // A success clears the SQLSTATE, so a caller must read lastState before its next statement.
    lastState_.clear();
    return PgRows(std::move(result));
  }
  const char* state = result == nullptr ? nullptr : PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
  lastState_ = state == nullptr ? "" : state;
  failure_ = trimmed(result == nullptr ? PQerrorMessage(connection_.get()) : PQresultErrorMessage(result.get()));
  return std::nullopt;
}

void PostgresConnection::transaction(std::string_view action, const std::function<void()>& work) const {
  // A connection lost before COMMIT left nothing on the server, so the work runs once more on a new
  // one; lost during COMMIT, whether the server kept it cannot be told from here.
  for (int attempt = 1;; ++attempt) {
    exec("BEGIN", {}, action);
    // Set only after BEGIN has succeeded: BEGIN itself may still be sent again on a new
    // connection, the statements after it may not.
    inTransaction_ = true;
    bool committing = false;
    try {
      work();
      committing = true;
      exec("COMMIT", {}, action);
      inTransaction_ = false;
      return;
    } catch (...) {
      inTransaction_ = false;
      if (PQstatus(connection_.get()) == CONNECTION_OK) {
        // Sent directly and not through exec, whose success would clear lastState_; putScenario
        // reads the SQLSTATE of the failed statement after this rollback.
        PgResultHandle(PQexec(connection_.get(), "ROLLBACK"));
        throw;
      }
      // Either way the connection is gone: the caller may keep the work to send again, which the
      // writes' identities make harmless if the server kept it after all.
      if (committing) {
        throw ServerUnreachable(std::string(action) +
                                ": sunucuyla bağlantı işlem onaylanırken koptu; sunucunun yazıp yazmadığı bilinmiyor");
      }
      // The first loss falls through to the next round, where BEGIN reopens the connection and the
      // work starts from its beginning; the second ends here.
      if (attempt == 2) {
        throw ServerUnreachable(std::string(action) + ": sunucuyla bağlantı iki kez koptu; hiçbir şey yazılmadı");
      }
    }
  }
}

std::string PostgresConnection::serverVersion() const {
  // For example, 150018 gives 15 and 18, so "15.18".
  const int version = PQserverVersion(connection_.get());
  // From version 10 on: major × 10000 + minor.
  return std::to_string(version / 10000) + "." + std::to_string(version % 10000);
}

}  // namespace verimora

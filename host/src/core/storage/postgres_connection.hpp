#pragma once

// One connection to a PostgreSQL server through libpq, owned: settings go to libpq as keyword and
// value pairs (never a connection string built from them), SQL runs with its values as separate
// text parameters only, and every failure becomes a DatabaseError whose Turkish text names the
// reason without the password.

#include "storage/database.hpp"

#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verimora {

// The server could not be reached, or the connection to it was lost; the same call may succeed once
// the server is back. A connection lost during a commit leaves open whether the write was kept.
class ServerUnreachable : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// How the connection is protected: TLS required (the default), with the server's certificate
// checked against a CA file and its name when one is given ("verify-full"), or none at all.
enum class PostgresTls { Required, VerifyFull, Disabled };

// Where the shared database is and who signs in. The password lives here in memory only.
struct PostgresSettings {
  std::string host;
  int port = 5432;
  std::string database;
  std::string user;
  std::string password;
  PostgresTls tls = PostgresTls::Required;
  std::string caFile;          // with VerifyFull
  std::string clientCertFile;  // client-certificate login, with its key
  std::string clientKeyFile;
  std::chrono::seconds connectTimeout{5};
};

struct PgConnCloser {
  void operator()(PGconn* connection) const noexcept { PQfinish(connection); }
};
struct PgResultClearer {
  void operator()(PGresult* result) const noexcept { PQclear(result); }
};
using PgResultHandle = std::unique_ptr<PGresult, PgResultClearer>;

// The rows of a statement's answer, read as text.
class PgRows {
 public:
  explicit PgRows(PgResultHandle result) : result_(std::move(result)) {}
  int count() const { return PQntuples(result_.get()); }
  bool isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
  std::string_view text(int row, int column) const {
    return {PQgetvalue(result_.get(), row, column), static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
  }
  std::int64_t integer(int row, int column) const;
  // How many rows an INSERT, UPDATE or DELETE touched.
  std::int64_t affected() const;

 private:
  PgResultHandle result_;
};

// A statement's value: a text, or SQL NULL.
using PgParam = std::optional<std::string>;

class PostgresConnection {
 public:
  // Connects; throws DatabaseError naming why not (unreachable, refused, password, database, TLS,
  // a client certificate or key file missing, unreadable or refused).
  explicit PostgresConnection(const PostgresSettings& settings);

  // Runs `sql` with `params` as $1, $2 …; throws DatabaseError starting with `action` on failure.
  // A connection lost between transactions is made again first.
  PgRows exec(std::string_view sql, const std::vector<PgParam>& params, std::string_view action) const;

  // Runs `work` in one transaction, committed when it returns and rolled back when it throws. A
  // connection lost before the commit runs `work` once more on a new one, so it must only assign
  // what it reports; lost again, or lost during the commit, it throws saying so.
  void transaction(std::string_view action, const std::function<void()>& work) const;

  // The SQLSTATE of the last failed statement ("" when none), to tell a conflict from a fault.
  const std::string& lastState() const { return lastState_; }

  // The server's version as it names itself ("15.18").
  std::string serverVersion() const;

  PGconn* raw() const { return connection_.get(); }

 private:
  void prepareSession() const;
  // One statement; nothing when it failed, with its SQLSTATE and message kept.
  std::optional<PgRows> run(std::string_view sql, const std::vector<PgParam>& params) const;
  void reopenIfLost(std::string_view action) const;

  PostgresSettings settings_;
  std::unique_ptr<PGconn, PgConnCloser> connection_;
  mutable std::string lastState_;
  mutable bool inTransaction_ = false;
  mutable std::string failure_;
};

// Why a connection failed, in Turkish, from libpq's own message; never holds the password.
std::string postgresConnectionProblem(std::string_view libpqMessage, const PostgresSettings& settings);

}  // namespace verimora

#pragma once

// Where this computer keeps its saved shifts and calculations, as the settings chose: in its own
// file (the default), or on a shared PostgreSQL server under a plant's name. The choice is a kept
// value of this computer; the password never is (it lives in the keyring, or in memory).

#include "storage/database.hpp"
#include "storage/postgres_connection.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace verimora {

struct SharedLocation {
  PostgresSettings settings;  // without the password
  std::string plant;
};

// The shared server the kept choice names, or nothing for this computer's own file. Throws
// std::invalid_argument naming what in the kept choice cannot be used.
std::optional<SharedLocation> sharedLocationOf(const nlohmann::json& kept);

// The kept choice of `database`; nothing when it is this computer's file or unreadable (named on stderr).
std::optional<SharedLocation> keptSharedLocation(const Database& database);

// What a connection test found: the server's version and a round trip's time.
struct ConnectionCheck {
  std::string serverVersion;
  double roundTripMs = 0;
};

// Connects with `settings` and times three round trips (the median). Throws DatabaseError naming why not.
ConnectionCheck checkConnection(const PostgresSettings& settings);

}  // namespace verimora

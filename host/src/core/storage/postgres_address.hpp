#pragma once

// The shared server named as an address,
// postgresql://USER@HOST:PORT/DATABASE?sslmode=…&sslrootcert=…&sslcert=…&sslkey=…, read into
// connection settings. A password is never part of an address: it would show in the
// process list and in the shell's history.

#include "storage/postgres_connection.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace verimora {

// Throws std::invalid_argument with the Turkish reason the address cannot be used.
PostgresSettings parsePostgresAddress(std::string_view address);

// The password kept in `file`, whose first line it is; the file must belong to this user and be
// readable by no one else (0600). Throws std::invalid_argument naming what is wrong.
std::string readPasswordFile(const std::filesystem::path& file);

}  // namespace verimora

#pragma once

// The shared server's password in the user's keyring: the Secret Service (GNOME Keyring, KWallet) on
// Linux, the Credential Manager on Windows. Where there is none (a server without a session, a
// locked-down desktop) nothing is kept and the program asks again at its next start.

#include <optional>
#include <string>

namespace verimora {

struct PostgresSettings;

// The password kept for this server, database and user; nothing when none is, or there is no keyring.
std::optional<std::string> keptServerPassword(const PostgresSettings& settings);

// Keeps `password` for this server, database and user; false when there is no keyring to keep it in.
bool keepServerPassword(const PostgresSettings& settings, const std::string& password);

}  // namespace verimora

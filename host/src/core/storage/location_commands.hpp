#pragma once

// The commands of the settings' "Veri Konumu": trying a shared server before choosing it, and
// keeping its password in the keyring (and, for the server this program already uses, in use at once).

#include "bridge/host_commands.hpp"

namespace verimora {

class PostgresStorage;
class PostgresWatcher;

// storage_test {location, password} → {version, roundTripMs}, or the reason in Turkish;
// storage_password_keep {location, password} → {keyring, inUse}. `running` and `watcher` are the
// shared server this program uses now, or null.
void addDataLocationCommands(HostCommandTable& table, PostgresStorage* running, PostgresWatcher* watcher);

}  // namespace verimora

#pragma once

// The commands of the settings' "Veri Konumu": trying a shared server before choosing it, and
// keeping its password in the keyring (and, for the server this program already uses, in use at once).

#include "bridge/host_commands.hpp"

namespace verimora {

class PostgresStorage;
class PostgresWatcher;

class Database;

// storage_test {location, password} → {version, roundTripMs}, or the reason in Turkish;
// storage_password_keep {location, password} → {keyring, inUse};
// storage_move {confirm} → this computer's records and calculations counted (with how many the
// server lacks), or, confirmed, added to the server as a merge: {recordsAdded, recordsSkipped,
// scenariosAdded, scenariosSkipped}. `running` and `watcher` are the shared server this program
// uses now, or null; `local` is this computer's file.
void addDataLocationCommands(HostCommandTable& table, PostgresStorage* running, PostgresWatcher* watcher,
                             Database* local);

}  // namespace verimora

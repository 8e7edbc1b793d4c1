#pragma once

// The commands the costing pages keep their saved calculations through. A scenario's identity and name
// are checked here; its payload is the page's own and is kept as given.

#include "bridge/host_commands.hpp"
#include "scenarios/scenario_storage.hpp"

#include <string_view>

namespace verimora {

// Longest scenario name, in characters.
constexpr std::size_t kMaxScenarioNameCharacters = 60;

// Whether `name` is a scenario name as kept: 1 to 60 characters of valid UTF-8 with no space,
// tab or line break at either end.
bool isScenarioName(std::string_view name);

// Adds the scenario commands, answered from `storage`, all of them background work.
// A scenario is {id, name, updatedAt, payload}; payload is the page's own JSON object.
//   scenarios_list   {}                  -> every scenario, by name
//   scenario_save    {id, name, payload} -> the scenario as saved (added, or replaced under its id)
//   scenario_delete  {id}                -> whether a scenario was removed
// Without storage every one of them rejects.
void addScenarioCommands(HostCommandTable& table, ScenarioStorage* storage);

}  // namespace verimora

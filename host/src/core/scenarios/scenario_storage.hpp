#pragma once

// Saved calculations as the scenario commands and backups see them, behind an interface so that
// neither knows how they are kept.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace verimora {

// A saved calculation: a named set of the costing pages' working values.
struct StoredScenario {
  std::string id;         // a UUID, the same in every copy (backups skip what exists)
  std::string name;       // trimmed, 1 to 60 characters, unique among the scenarios
  std::string updatedAt;  // UTC, ISO 8601 with milliseconds
  nlohmann::json payload;
};

// Where scenarios are kept. SQLite (Database) is the one implementation today; every write is
// one transaction. Failures throw DatabaseError with a readable Turkish text.
class ScenarioStorage {
 public:
  virtual ~ScenarioStorage() = default;

  // Every scenario, by name.
  virtual std::vector<StoredScenario> scenarios() const = 0;

  // Adds the scenario `id`, or replaces its name and values when it exists. A name that
  // another scenario holds is refused: overwriting one is done under that one's id.
  virtual StoredScenario putScenario(std::string_view id, std::string_view name, const nlohmann::json& payload) = 0;

  // Removes the scenario with `id`; false when there was none.
  virtual bool removeScenario(std::string_view id) = 0;
};

}  // namespace verimora

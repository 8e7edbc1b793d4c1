/*
 * Answers the page's requests to list, save and delete scenarios: arguments are checked first, and
 * only then is the storage called. A bad id is thrown as std::invalid_argument, while a bad name
 * or payload is answered with a rejection. The handlers are passed to guardedCommand together with
 * the storage and registered as background work.
 */
#include "scenarios/scenario_commands.hpp"

#include "records/record_commands.hpp"
#include "text/utf8_text.hpp"

#include <stdexcept>
#include <string>

namespace verimora {

namespace {

// Compares single bytes, which is sound for UTF-8: the bytes of a multi-byte character are all
// 0x80 or above and cannot equal one of these.
bool isEdgeSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

nlohmann::json scenarioJson(const StoredScenario& scenario) {
  return {
      {"id", scenario.id}, {"name", scenario.name}, {"updatedAt", scenario.updatedAt}, {"payload", scenario.payload}};
}

// Throws instead of returning a reply, so that a handler can use the id directly in an expression;
// nothing has been stored or removed by then.
std::string idArgument(const nlohmann::json& args) {
  const auto id = args.find("id");
  if (id == args.end()) throw std::invalid_argument("Senaryo kimliği (\"id\") eksik");
  if (!id->is_string() || !isRecordId(id->get_ref<const std::string&>())) {
    throw std::invalid_argument("Senaryo kimliği (\"id\") bir UUID olmalı");
  }
  return id->get<std::string>();
}

// `command` is a plain function pointer, so a handler's lambda may capture nothing and gets the
// storage as its parameter.
void addScenarioCommand(HostCommandTable& table, std::string name, ScenarioStorage* storage,
                        CommandReply (*command)(ScenarioStorage&, const nlohmann::json&)) {
  table.add(std::move(name), guardedCommand(storage, command), CommandWork::Background);
}

}  // namespace

bool isScenarioName(std::string_view name) {
  // The empty test has to stay first, as front() and back() are undefined on an empty text.
  if (name.empty() || isEdgeSpace(name.front()) || isEdgeSpace(name.back())) return false;
  return isUtf8(name) && countCharacters(name) <= kMaxScenarioNameCharacters;
}

void addScenarioCommands(HostCommandTable& table, ScenarioStorage* storage) {
  addScenarioCommand(table, "scenarios_list", storage, [](ScenarioStorage& s, const nlohmann::json&) {
    auto list = nlohmann::json::array();
    for (const auto& scenario : s.scenarios()) list.push_back(scenarioJson(scenario));
    return CommandReply::resolve(std::move(list));
  });
  addScenarioCommand(table, "scenario_save", storage, [](ScenarioStorage& s, const nlohmann::json& args) {
    const auto id = idArgument(args);
    const auto name = args.find("name");
    // The order matters: the iterator is tested before it is read, and the kind before the text is
    // taken by reference.
    if (name == args.end() || !name->is_string() || !isScenarioName(name->get_ref<const std::string&>())) {
      return CommandReply::reject(
          "Senaryo adı (\"name\") baştaki ve sondaki boşluklar olmadan 1 ile 60 karakter "
          "arasında olmalı");
    }
    const auto payload = args.find("payload");
    if (payload == args.end() || !payload->is_object()) {
      return CommandReply::reject("Senaryo içeriği (\"payload\") bir nesne olmalı");
    }
    return CommandReply::resolve(scenarioJson(s.putScenario(id, name->get<std::string>(), *payload)));
  });
  addScenarioCommand(table, "scenario_delete", storage, [](ScenarioStorage& s, const nlohmann::json& args) {
    return CommandReply::resolve(s.removeScenario(idArgument(args)));
  });
}

}  // namespace verimora

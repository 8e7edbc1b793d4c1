/*
 * Turns the text of a page's call into a command name with arguments and runs the handler
 * registered under that name. Handlers sit in two maps, one for commands that return their reply
 * and one for those that settle it later, and a name may be in only one of them. Registration
 * throws on a wiring mistake, while dispatching turns a handler's exception into a rejection. The
 * maps carry no lock, so registration has to be finished before other threads dispatch.
 */
#include "bridge/host_commands.hpp"

// The command table and the reading of a bridge message: what every host, on every system, routes
// the page's calls through.

#include "storage/database.hpp"
#include "text/json_document.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace verimora {

// The page must be able to send the largest value the database keeps.
static_assert(kMaxBridgeMessageBytes >= Database::kMaxValueBytes + 64u * 1024u);

BridgeMessage readBridgeMessage(std::string_view messageJson) {
  auto message = readJsonDocument(messageJson, kBridgeMessageLimits, "Komut iletisi");
  const auto name = message.is_object() ? message.find("name") : message.end();
  if (!message.is_object() || name == message.end() || !name->is_string()) {
    throw std::invalid_argument("Geçersiz komut iletisi: komut adı yok");
  }
  BridgeMessage read{name->get<std::string>(), nlohmann::json::object()};
  // Arguments of another type, such as an array, pass through unchanged; guardedCommand is what
  // refuses them.
  if (const auto args = message.find("args"); args != message.end() && !args->is_null()) read.args = std::move(*args);
  return read;
}

void HostCommandTable::refuseTaken(std::string_view name) const {
  // A second registration would silently replace the first command: a wiring fault, found at start.
  if (contains(name) || isDeferred(name)) {
    throw std::logic_error("host command \"" + std::string(name) + "\" is registered twice");
  }
}

std::vector<std::string> HostCommandTable::names() const {
  std::vector<std::string> all;
  for (const auto& [name, entry] : handlers_) all.push_back(name);
  for (const auto& [name, handler] : deferred_) all.push_back(name);
  // Each map is ordered by itself, but the joined list is not: "store_get" from the first would
  // stand before "backup_choose" from the second.
  std::sort(all.begin(), all.end());
  return all;
}

void HostCommandTable::requireAll(std::span<const std::string_view> names) const {
  for (const auto name : names) {
    if (!contains(name) && !isDeferred(name)) {
      throw std::logic_error("host command \"" + std::string(name) + "\" is not registered");
    }
  }
}

void HostCommandTable::add(std::string name, CommandHandler handler, CommandWork work) {
  // Must come first: emplace leaves an existing entry as it is, and it knows nothing of the other
  // map.
  refuseTaken(name);
  handlers_.emplace(std::move(name), Entry{std::move(handler), work});
}

void HostCommandTable::addDeferred(std::string name, DeferredHandler handler) {
  refuseTaken(name);
  deferred_.emplace(std::move(name), std::move(handler));
}

bool HostCommandTable::isDeferred(std::string_view name) const { return deferred_.find(name) != deferred_.end(); }

void HostCommandTable::dispatchDeferred(std::string_view name, const nlohmann::json& args,
                                        CommandSettle settle) const noexcept {
  // Shared rather than held by value, because std::function copies the closure and every copy must
  // see the same flag.
  auto settled = std::make_shared<std::atomic<bool>>(false);
  auto once = [settled, settle = std::move(settle)](CommandReply reply) {
    // exchange returns the earlier value, so of two threads settling at once only one reads false
    // and goes on; the other reply is dropped.
    if (!settled->exchange(true)) settle(std::move(reply));
  };
  try {
    const auto it = deferred_.find(name);
    if (it == deferred_.end()) {
      once(CommandReply::reject("Bilinmeyen komut: \"" + std::string(name) + "\""));
      return;
    }
    // The handler gets a copy of `once` and may settle long after this returns. `args` is only a
    // reference, so later work needs its own copy.
    it->second(args, once);
  } catch (const std::exception& e) {
    once(CommandReply::reject("Komut \"" + std::string(name) + "\" başarısız oldu: " + e.what()));
  } catch (...) {
    once(CommandReply::reject("Komut \"" + std::string(name) + "\" başarısız oldu"));
  }
}

bool HostCommandTable::contains(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

bool HostCommandTable::runsInBackground(std::string_view name) const {
  const auto it = handlers_.find(name);
  // Unknown and deferred names both answer false.
  return it != handlers_.end() && it->second.work == CommandWork::Background;
}

bool HostCommandTable::answersBeside(std::string_view name) const {
  const auto it = handlers_.find(name);
  return it != handlers_.end() && it->second.work == CommandWork::Beside;
}

CommandReply HostCommandTable::dispatch(std::string_view name, const nlohmann::json& args) const noexcept {
  try {
    const auto it = handlers_.find(name);
    // Looks among the immediate commands only, so a deferred name is rejected as unknown; a host
    // asks isDeferred first.
    if (it == handlers_.end()) {
      return CommandReply::reject("Bilinmeyen komut: \"" + std::string(name) + "\"");
    }
    return it->second.handler(args);
  } catch (const std::exception& e) {
    return CommandReply::reject("Komut \"" + std::string(name) + "\" başarısız oldu: " + e.what());
  } catch (...) {
    return CommandReply::reject("Komut \"" + std::string(name) + "\" başarısız oldu");
  }
}

CommandReply HostCommandTable::dispatchMessage(std::string_view messageJson) const noexcept {
  try {
    const auto message = readBridgeMessage(messageJson);
    return dispatch(message.name, message.args);
  } catch (const std::exception& e) {
    // Only a message that could not be read ends here, since dispatch answers for its handlers; no
    // command name is known to put before the text.
    return CommandReply::reject(e.what());
  }
}

}  // namespace verimora

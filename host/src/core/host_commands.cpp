/*
 * Keeps named command handlers and runs them for JSON messages, turning failures into rejected
 * replies. dispatchMessage parses a message and passes its name and arguments to dispatch, which
 * runs the handler on the calling thread. makeHostCommands builds the table with the built-in
 * commands.
 */
#include "core/host_commands.hpp"

#include "core/process_launcher.hpp"
#include "core/product_identity.hpp"

#include <exception>

namespace verimora {

// Adding a name again replaces its earlier handler.
void HostCommandTable::add(std::string name, CommandHandler handler) {
  handlers_.insert_or_assign(std::move(name), std::move(handler));
}

bool HostCommandTable::contains(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

CommandReply HostCommandTable::dispatch(std::string_view name, const nlohmann::json& args) const noexcept {
  try {
    const auto it = handlers_.find(name);
    if (it == handlers_.end()) {
      return CommandReply::reject("Bilinmeyen komut: \"" + std::string(name) + "\"");
    }
    // A handler may simply throw: the catch blocks below make a rejection of it, as an exception
    // leaving this noexcept function would end the process.
    return it->second(args);
  } catch (const std::exception& e) {
    return CommandReply::reject("Komut \"" + std::string(name) + "\" başarısız oldu: " + e.what());
  } catch (...) {
    return CommandReply::reject("Komut \"" + std::string(name) + "\" başarısız oldu");
  }
}

CommandReply HostCommandTable::dispatchMessage(std::string_view messageJson) const noexcept {
  try {
    const auto message = nlohmann::json::parse(messageJson);
    if (!message.is_object() || !message.contains("name") || !message["name"].is_string()) {
      return CommandReply::reject("Geçersiz komut iletisi: komut adı yok");
    }
    auto args = message.value("args", nlohmann::json::object());
    // value() supplies the empty object only when "args" is missing; an explicit null comes
    // through as null and is replaced here.
    if (args.is_null()) args = nlohmann::json::object();
    return dispatch(message["name"].get<std::string>(), args);
  } catch (const std::exception& e) {
    return CommandReply::reject(std::string("Geçersiz komut iletisi: ") + e.what());
  }
}

HostCommandTable makeHostCommands(HostCommandOptions options) {
  HostCommandTable table;
  table.add("app_info", [](const nlohmann::json&) {
    return CommandReply::resolve({{"name", kProductIdentity.productName},
                                  {"version", kProductIdentity.version},
                                  {"identifier", kProductIdentity.identifier}});
  });
  // The captures are copies, because `options` is gone once this function returns while the
  // handlers live on in the table.
  table.add("page_ready", [onPageReady = options.onPageReady](const nlohmann::json&) {
    if (onPageReady) onPageReady();
    return CommandReply::resolve();
  });
  table.add("open_product_page", [url = options.productPageUrl, opener = options.openerProgram](const nlohmann::json&) {
    const auto launched = launchDetached({opener, url});
    if (!launched.ok()) return CommandReply::reject(launched.error);
    return CommandReply::resolve();
  });
  return table;
}

}  // namespace verimora

#pragma once

// The commands the page may invoke, by exact name, and how a bridge message becomes one: checked for
// size, UTF-8 and depth before it is read, and always answered, a failure as a rejection the user can
// read. Both programs install the same table, so the page behaves alike in the window and a browser.

#include "text/json_document.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verimora {

class BackupDesk;
class Database;
class OutboxRecordStorage;
class PostgresStorage;
class PostgresWatcher;
class RecordStorage;
class ScenarioStorage;

// How a command settles the page's pending promise.
class CommandReply {
 public:
  static CommandReply resolve(nlohmann::json result = nullptr) { return CommandReply(true, std::move(result), {}); }
  // A result already written as JSON text, for large answers that would cost more to build as values.
  static CommandReply resolveJsonText(std::string text) {
    CommandReply reply(true, nullptr, {});
    reply.resultText_ = std::move(text);
    return reply;
  }
  static CommandReply reject(std::string text) { return CommandReply(false, nullptr, std::move(text)); }

  bool ok() const { return ok_; }
  // The result as values; a result given as text is read into values on first use.
  const nlohmann::json& result() const {
    if (!resultText_.empty() && result_.is_null()) result_ = nlohmann::json::parse(resultText_);
    return result_;
  }
  // The result as JSON text, whichever way it was given.
  std::string resultText() const { return resultText_.empty() ? result_.dump() : resultText_; }
  const std::string& error() const { return error_; }

 private:
  CommandReply(bool ok, nlohmann::json result, std::string error)
      : ok_(ok), result_(std::move(result)), error_(std::move(error)) {}

  bool ok_;
  mutable nlohmann::json result_;
  std::string resultText_;
  std::string error_;
};

using CommandHandler = std::function<CommandReply(const nlohmann::json& args)>;

// Settles a deferred command's reply: once, from any thread.
using CommandSettle = std::function<void(CommandReply)>;
// A command answered later, for work that waits on the user (a file dialog). It runs on the
// thread that received the message and settles when its work is done.
using DeferredHandler = std::function<void(const nlohmann::json& args, CommandSettle settle)>;

// Where a command may run. Background commands touch no window and may wait on
// the disk; a program with a user interface runs them one after another, in
// the order they came, off the thread that draws.
// Beside commands read a state that running work updates (a restore's progress): they are
// answered at once, never queued behind that work.
enum class CommandWork { Immediate, Background, Beside };

// A bridge message read into the command it names.
struct BridgeMessage {
  std::string name;
  nlohmann::json args;
};

// Largest bridge message taken: room for the largest value the database keeps, with its key and wrapping.
inline constexpr std::size_t kMaxBridgeMessageBytes = 17u * 1024u * 1024u;
inline constexpr DocumentLimits kBridgeMessageLimits{kMaxBridgeMessageBytes, "17 MB", kMaxDocumentDepth};

// The refusals of a message too large for kMaxBridgeMessageBytes and of text that is not UTF-8.
inline constexpr const char* kBridgeMessageTooLarge = "Komut iletisi çok büyük (en çok 17 MB)";
inline constexpr const char* kBridgeMessageNotUtf8 = "Komut iletisi geçerli UTF-8 metin değil";

// Reads a bridge message `{"name": "...", "args": {...}}`; missing or null args
// become an empty object. Size, UTF-8 and nesting depth are checked before any
// parsing. Throws std::invalid_argument with the text to reject with.
BridgeMessage readBridgeMessage(std::string_view messageJson);

// Commands only the desktop program registers, beside makeHostCommands' table: they open the system's
// file dialogs. The page's command list marks the same names (web/logic/host/commands.ts).
inline constexpr std::array<std::string_view, 3> kDesktopOnlyCommands = {"backup_choose", "backup_export",
                                                                         "export_save"};

// Exact-name table of the commands the page may invoke through the bridge.
class HostCommandTable {
 public:
  // Adds the handler for `name`. Every name is registered once, immediate or deferred: a second
  // registration throws std::logic_error.
  void add(std::string name, CommandHandler handler, CommandWork work = CommandWork::Immediate);

  bool contains(std::string_view name) const;

  // Every registered name, immediate and deferred, in order.
  std::vector<std::string> names() const;

  // Throws std::logic_error naming the first of `names` that is not registered.
  void requireAll(std::span<const std::string_view> names) const;

  // Adds a command answered later through its settle function; a name taken throws as add does.
  void addDeferred(std::string name, DeferredHandler handler);

  // Whether `name` was added with addDeferred.
  bool isDeferred(std::string_view name) const;

  // Runs a deferred command. Never throws: an unknown name or a throwing handler settles with a
  // rejection, unless the handler settled before it threw; `settle` runs at most once.
  void dispatchDeferred(std::string_view name, const nlohmann::json& args, CommandSettle settle) const noexcept;

  // Whether `name` is a known command added as background work.
  bool runsInBackground(std::string_view name) const;

  // Whether `name` is a known command added as CommandWork::Beside.
  bool answersBeside(std::string_view name) const;

  // Never throws: an unknown name or a throwing handler becomes a rejection.
  CommandReply dispatch(std::string_view name, const nlohmann::json& args) const noexcept;

  // Parses a bridge message `{"name": "...", "args": {...}}` and dispatches it.
  CommandReply dispatchMessage(std::string_view messageJson) const noexcept;

 private:
  struct Entry {
    CommandHandler handler;
    CommandWork work;
  };
  void refuseTaken(std::string_view name) const;

  std::map<std::string, Entry, std::less<>> handlers_;
  std::map<std::string, DeferredHandler, std::less<>> deferred_;
};

// Wraps a command on `target` (the database, the records) so that a missing target,
// arguments that are not an object, bad arguments and failures of the target all
// reject with their own readable text.
template <typename Target, typename Command>
CommandHandler guardedCommand(Target* target, Command command) {
  return [target, command = std::move(command)](const nlohmann::json& args) {
    if (target == nullptr) return CommandReply::reject("Veri deposu açık değil");
    if (!args.is_object()) return CommandReply::reject("Komutun bağımsız değişkenleri bir nesne olmalı");
    try {
      return command(*target, args);
    } catch (const std::exception& e) {
      return CommandReply::reject(e.what());
    }
  };
}

// What the standard commands need from the program that hosts them.
struct HostCommandOptions {
  std::string productPageUrl;  // opened by open_product_page
  // A program to open addresses and folders with; empty: the system's own opener (openWithSystem).
  std::string openerProgram = {};
  std::function<void()> onPageReady = {};  // called for every page_ready
  Database* database = nullptr;            // serves store_*; without it those commands reject
  BackupDesk* backups = nullptr;           // serves backup_*; without it those commands reject
  bool fileDialogs = false;                // the program asks for backup files itself (app_info tells the page)
  // Where saved shifts and calculations are kept when not in `database`: the shared server.
  RecordStorage* records = nullptr;
  ScenarioStorage* scenarios = nullptr;
  // What other computers change on the shared server; null on a computer of its own.
  PostgresWatcher* sharedChanges = nullptr;
  // The shared server's own storage, when `records` and `scenarios` are it (for its password).
  PostgresStorage* sharedStorage = nullptr;
  std::string plant = {};  // this computer's plant on the shared server
  // Shifts saved here while the shared server was out of reach, sent when it is back.
  OutboxRecordStorage* outbox = nullptr;
};

// The command table both programs install: app_info, page_ready, open_product_page,
// store_get, store_read, store_put, store_delete, store_status, store_check, and the record, scenario and
// backup commands. store_put and store_delete given an "expectedVersion" write only over that version and
// answer {version}, or {conflict: true, value, version} with what another writer stored first.
// The store_*, record and scenario commands share one database connection and are background work.
HostCommandTable makeHostCommands(HostCommandOptions options);

}  // namespace verimora

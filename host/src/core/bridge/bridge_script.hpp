#pragma once

// The page's one way to the host: a script that defines window.verimoraHost before any page script
// runs, carried by WebKit's message handler in the desktop program and by HTTP in the page server. The
// page sees the same promise-returning invoke either way.

#include <string>
#include <string_view>

namespace verimora {

// How the injected bridge carries a command to the host.
enum class BridgeTransport {
  WebKitMessageHandler,  // window.webkit.messageHandlers.verimora, replies as promises
  HttpPost,              // POST to /__host/invoke on the page's own origin
};

// Name of the WebKit script message handler the bridge posts to.
inline constexpr const char* kBridgeHandlerName = "verimora";

// Path the page server answers commands on.
inline constexpr const char* kBridgeInvokePath = "/__host/invoke";

// The header that carries a page server's access token with every command (PageServer::requireToken).
inline constexpr const char* kAccessTokenHeader = "X-Verimora-Token";

// Path the page server takes a backup file's bytes on, for a restore.
inline constexpr const char* kBackupFilePath = "/__host/backup-file";

// Script run before any page script: defines the frozen `window.verimoraHost`
// with `invoke(name, args)`, which returns a promise that resolves with the
// command's JSON result or rejects with an Error carrying the host's text. Over HTTP it also has
// `inspectBackupFile(file)`, which posts a chosen backup file to kBackupFilePath, and every request
// it sends carries `accessToken` (when not empty) in kAccessTokenHeader.
std::string bridgeScript(BridgeTransport transport, std::string_view accessToken = {});

}  // namespace verimora

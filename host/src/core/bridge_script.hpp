#pragma once

#include <string>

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

// Script run before any page script: defines the frozen `window.verimoraHost`
// with `invoke(name, args)`, which returns a promise that resolves with the
// command's JSON result or rejects with an Error carrying the host's text.
std::string bridgeScript(BridgeTransport transport);

}  // namespace verimora

/*
 * Builds the script that gives a page `window.verimoraHost`, from text pieces that work only when
 * joined in order. The head opens a function, the chosen transport defines `send` and `extras`
 * inside it, and the tail wraps both into the frozen object and closes the function. A call goes
 * from `invoke` to JSON text, through `send`, and back as a promise. The pieces share one scope,
 * so renaming something in one can break another.
 */
#include "bridge/bridge_script.hpp"

namespace verimora {

namespace {

// A reply that is not text resolves as null. `extras` is empty here but must exist, since the tail
// spreads it.
constexpr const char* kWebKitTransport = R"JS(
  const send = (message) => {
    const handlers = window.webkit && window.webkit.messageHandlers;
    const handler = handlers && handlers.verimora;
    if (!handler) return Promise.reject(new Error('Masaüstü köprüsü kullanılamıyor'));
    // The reply is the result as JSON text.
    return handler.postMessage(message).then((text) => (typeof text === 'string' ? JSON.parse(text) : null));
  };
  const extras = {};
)JS";

// The JSON body decides the outcome, not the HTTP status: {"ok":true} resolves with null,
// {"ok":false,"error":"x"} rejects with "x", and a body without an error text rejects with the
// status, such as "HTTP 500".
constexpr const char* kHttpTransport = R"JS(
  const post = async (path, body, contentType) => {
    let response;
    try {
      response = await fetch(path, {
        method: 'POST',
        headers: accessToken === '' ? { 'Content-Type': contentType }
          : { 'Content-Type': contentType, 'X-Verimora-Token': accessToken },
        body,
        cache: 'no-store',
        credentials: 'same-origin',
      });
    } catch (error) {
      throw new Error('Sunucuya ulaşılamadı');
    }
    let reply;
    try {
      reply = await response.json();
    } catch (error) {
      throw new Error('Sunucu yanıtı okunamadı (HTTP ' + response.status + ')');
    }
    if (reply && reply.ok === true) return reply.result === undefined ? null : reply.result;
    throw new Error(reply && typeof reply.error === 'string' ? reply.error : 'HTTP ' + response.status);
  };
  const send = (message) => post('/__host/invoke', message, 'application/json');
  // A backup is larger than any command message: its bytes go as they are.
  const extras = {
    inspectBackupFile: (file) =>
      post('/__host/backup-file?name=' + encodeURIComponent(file.name), file, 'application/octet-stream'),
  };
)JS";

// The early return matters on a second run: the property is not configurable, so defining it again
// would throw.
constexpr const char* kBridgeHead = R"JS((() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'verimoraHost')) return;
)JS";

// An empty name, arguments JSON cannot hold (a cycle, say) and a `send` that throws at once all
// become rejections, so callers handle only the promise.
constexpr const char* kBridgeTail = R"JS(
  const asError = (reason) => {
    if (reason instanceof Error) return reason;
    if (typeof reason === 'string') return new Error(reason);
    if (reason && typeof reason.message === 'string') return new Error(reason.message);
    return new Error(String(reason));
  };
  const invoke = (name, args) => {
    if (typeof name !== 'string' || name === '') {
      return Promise.reject(new Error('Komut adı boş olamaz'));
    }
    let message;
    try {
      message = JSON.stringify({ name, args: args === undefined || args === null ? {} : args });
    } catch (error) {
      return Promise.reject(new Error('Komut bağımsız değişkenleri JSON olarak yazılamadı'));
    }
    try {
      return send(message).catch((reason) => { throw asError(reason); });
    } catch (error) {
      return Promise.reject(asError(error));
    }
  };
  Object.defineProperty(window, 'verimoraHost', {
    value: Object.freeze({ invoke, ...extras }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
)JS";

}  // namespace

std::string bridgeScript(BridgeTransport transport, std::string_view accessToken) {
  std::string script = kBridgeHead;
  // Declared even for an empty token, because `post` compares `accessToken` with '' and would fail
  // on an undeclared name.
  if (transport == BridgeTransport::HttpPost) {
    // The token is letters and digits alone (PageServer::requireToken), so it is safe inside quotes.
    script += "  const accessToken = '" + std::string(accessToken) + "';\n";
  }
  script += transport == BridgeTransport::WebKitMessageHandler ? kWebKitTransport : kHttpTransport;
  script += kBridgeTail;
  return script;
}

}  // namespace verimora

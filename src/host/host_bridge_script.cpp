/*
 * Produces, as text, the JavaScript for the host's pages and the random key that ties a page's
 * calls and events to its window. The page scripts are fixed text, except that bridge_script fills
 * in the handler name and the key as JSON strings. In the page, the bridge turns calls into
 * messages and keeps listeners by id, and the opener and notification scripts make their requests
 * through its invoke. The bridge has to run before the notification script, which does nothing
 * without it. event_delivery_script needs the same key that bridge_script got, because the page
 * drops an event whose key differs.
 */
#include "host_bridge_script.h"

#include <array>

#include "host_random.h"

namespace qiro::lib {

namespace {

// Placeholders of the bridge source, each replaced by a JSON string.
constexpr std::string_view kKeyMark = "__KEY__";
// The marks stand without quotes in the source, since the JSON text put in their place brings its
// own. Each must occur there just once, as only the first occurrence is replaced.
constexpr std::string_view kHandlerMark = "__HANDLER__";

constexpr std::string_view kBridgeSource = R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[__HANDLER__];
  if (!channel || Object.prototype.hasOwnProperty.call(window, '__QIRO_HOST__')) return;
  const key = __KEY__;
  const post = channel.postMessage.bind(channel);
  const listeners = new Map();
  const textOf = (error) => (typeof error === 'string' ? error : String((error && error.message) || error));
  const call = (cmd, args) => {
    let message;
    if (args === undefined || args === null) message = { key, cmd, args: {} };
    else if (typeof args === 'object' && !Array.isArray(args) && !(args instanceof ArrayBuffer) && !ArrayBuffer.isView(args))
      message = { key, cmd, args };
    else message = { key, cmd, raw: true };
    let text;
    try {
      text = JSON.stringify(message);
    } catch (error) {
      return Promise.reject(textOf(error));
    }
    return post(text).then(
      (reply) => {
        let envelope;
        try {
          envelope = JSON.parse(reply);
        } catch {
          return Promise.reject('the host sent a malformed reply');
        }
        if (envelope !== null && typeof envelope === 'object' && typeof envelope.error === 'string')
          return Promise.reject(envelope.error);
        return envelope !== null && typeof envelope === 'object' && 'ok' in envelope ? envelope.ok : null;
      },
      (error) => Promise.reject(textOf(error)));
  };
  const payloadOf = (payload) => (payload === undefined ? null : payload);
  const bridge = Object.freeze({
    invoke: (command, args) => call(String(command), args),
    listen: (event, handler) => {
      if (typeof handler !== 'function') return Promise.reject('the event handler must be a function');
      return call('plugin:event|listen', { event }).then((id) => {
        listeners.set(id, { event, handler });
        return id;
      });
    },
    unlisten: (event, id) => {
      listeners.delete(id);
      return call('plugin:event|unlisten', { event, id }).then(() => undefined);
    },
    emit: (event, payload) => call('plugin:event|emit', { event, payload: payloadOf(payload) }).then(() => undefined),
    emitTo: (label, event, payload) =>
      call('plugin:event|emit_to', { target: label, event, payload: payloadOf(payload) }).then(() => undefined),
  });
  const deliver = (from, message) => {
    if (from !== key || message === null || typeof message !== 'object') return;
    for (const entry of Array.from(listeners.values())) {
      if (entry.event !== message.event) continue;
      try {
        entry.handler({ event: message.event, payload: message.payload, source: message.source });
      } catch (error) {
        console.error(error);
      }
    }
  };
  Object.defineProperty(window, '__QIRO_HOST__', { value: bridge, enumerable: true });
  Object.defineProperty(window, '__QIRO_HOST_DELIVER__', { value: deliver });
})();
)JS";

// The listener runs in the bubbling phase, so a page handler that already called preventDefault
// wins. The path is searched because the click may land on an element inside the link, and SVG
// links keep their address and target in baseVal. Navigation is stopped only once the scheme is
// accepted and the bridge exists; any other link keeps its usual behaviour.
constexpr std::string_view kOpenerSource = R"JS((() => {
  'use strict';
  const schemes = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement || node instanceof SVGAElement);
    if (!anchor) return;
    const target = anchor instanceof SVGAElement ? anchor.target.baseVal : anchor.target;
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor instanceof SVGAElement ? anchor.href.baseVal : anchor.href, document.baseURI);
    } catch {
      return;
    }
    if (!schemes.has(url.protocol) || !window.__QIRO_HOST__) return;
    event.preventDefault();
    window.__QIRO_HOST__.invoke('plugin:opener|open_url', { url: url.href }).catch((error) => console.error(error));
  });
})();
)JS";

// The page's Notification object, shown through the host's system notifications. A window the
// grant table keeps from them reads "denied".
constexpr std::string_view kNotificationSource = R"JS(
(() => {
  const host = window.__QIRO_HOST__;
  if (!host) return;
  let permission = 'default';
  const settle = (answer) =>
    answer.then(
      (state) => (permission = state === 'granted' ? 'granted' : 'denied'),
      () => (permission = 'denied'),
    );
  settle(host.invoke('plugin:notification|permission_state'));
  class HostNotification extends EventTarget {
    #fire(type) {
      const event = new Event(type);
      this.dispatchEvent(event);
      const handler = this['on' + type];
      if (typeof handler === 'function') handler.call(this, event);
    }
    constructor(title, options = {}) {
      super();
      this.title = String(title);
      this.body = options.body === undefined ? '' : String(options.body);
      this.tag = options.tag === undefined ? '' : String(options.tag);
      this.data = options.data ?? null;
      this.onclick = this.onshow = this.onerror = this.onclose = null;
      host.invoke('plugin:notification|notify', { title: this.title, body: this.body }).then(
        () => this.#fire('show'),
        () => this.#fire('error'),
      );
    }
    close() {}
    static get permission() {
      return permission;
    }
    static requestPermission(callback) {
      const answered = settle(host.invoke('plugin:notification|request_permission'));
      if (typeof callback === 'function') answered.then(callback);
      return answered;
    }
  }
  Object.defineProperty(window, 'Notification', { value: HostNotification, configurable: true, writable: true });
})();
)JS";

std::string json_text(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// The mark must be present: with no match, find gives npos and replace throws std::out_of_range.
void replace_once(std::string& text, std::string_view mark, std::string_view value) {
  text.replace(text.find(mark), mark.size(), value);
}

}  // namespace

std::optional<std::string> fresh_window_key() {
  std::array<unsigned char, 16> bytes{};
  // Leaves before any digit is made, so the zero-filled buffer never turns into a key.
  if (!fill_random(bytes)) return std::nullopt;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    // The high half comes first: byte 0x3c adds '3', then 'c', which makes 32 digits from 16
    // bytes.
    key += kDigits[b >> 4];
    key += kDigits[b & 15];
  }
  return key;
}

std::string bridge_script(std::string_view window_key) {
  std::string source(kBridgeSource);
  // The lookup in the page becomes handlers["qiroHost"]; under another name the bridge would find
  // no channel and define nothing.
  replace_once(source, kHandlerMark, json_text(kMessageHandlerName));
  replace_once(source, kKeyMark, json_text(window_key));
  return source;
}

// The bridge is looked up at each click, so this script may be loaded before or after it.
std::string opener_link_script() { return std::string(kOpenerSource); }

// Permission reads "default" until the host's first answer arrives; a failed request counts as
// "denied".
std::string notification_page_script() { return std::string(kNotificationSource); }

std::string event_delivery_script(std::string_view window_key, std::string_view event,
                                  const nlohmann::ordered_json& payload, const std::optional<std::string>& source) {
  nlohmann::ordered_json message;
  message["event"] = std::string(event);
  message["payload"] = payload;
  // A missing source is written as null, so the handler's event always carries the field.
  message["source"] = source ? nlohmann::ordered_json(*source) : nlohmann::ordered_json(nullptr);
  const std::string text = message.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
  // The leading check makes the script do nothing in a page without the bridge. For key k1 and
  // event x with payload 1 and no source, the call's arguments are "k1",
  // {"event":"x","payload":1,"source":null}.
  return "window.__QIRO_HOST_DELIVER__ && window.__QIRO_HOST_DELIVER__(" + json_text(window_key) + ", " + text + ");";
}

}  // namespace qiro::lib

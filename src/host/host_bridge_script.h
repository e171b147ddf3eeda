#pragma once
// The scripts the host puts into its own pages, and the one it runs to deliver an event.
//
// The bridge defines window.__QIRO_HOST__ (typed in web/desktop/host-bridge.ts). A call goes
// to the web view's message handler as JSON text:
//   {"key": "<window key>", "cmd": "<command>", "args": {...}}   or, for bytes or a
//   {"key": "<window key>", "cmd": "<command>", "raw": true}      non-object argument
// and comes back as the JSON text {"ok": <value>} or {"error": "<text>"} (text, so that a
// record keeps its key order); the promise resolves with the value or rejects with the text. The key is the window's own secret, kept in the script's
// closure: a frame without the bridge (any frame but the top one) cannot make a call.
// Events arrive through __QIRO_HOST_DELIVER__(key, {event, payload, source}).

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qiro::lib {

inline constexpr std::string_view kMessageHandlerName = "qiroHost";

// A fresh window key: 32 hexadecimal digits from the system's random source; nullopt when it
// fails.
[[nodiscard]] std::optional<std::string> fresh_window_key();

[[nodiscard]] std::string bridge_script(std::string_view window_key);

// Opens links that ask for a new window (target "_blank", or Ctrl or Shift held) with an
// http, https, mailto or tel address through the opener instead of navigating.
[[nodiscard]] std::string opener_link_script();

// The page's Notification object in host pages, shown through the host's system notifications.
[[nodiscard]] std::string notification_page_script();

// The script that hands one event to the page's listeners. The JSON library writes the
// message (ASCII only), so nothing the page or a peer sent can become code.
[[nodiscard]] std::string event_delivery_script(std::string_view window_key, std::string_view event,
                                                const nlohmann::ordered_json& payload,
                                                const std::optional<std::string>& source);

}  // namespace qiro::lib

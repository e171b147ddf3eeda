#pragma once
// Named events between windows, and from the shell to windows. A window's page listens by
// name; the bus remembers the names per window and delivers an event only to windows that
// listen to it, with the sender's label added by the host (null for the shell's own events).
// Listeners go when their window's document changes or the window is destroyed.
//
// Event names: letters, digits, "-", "/", ":" and "_", 1 to 128 bytes.
//
// On the event-loop thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform_window_system.h"

namespace qiro::lib {

[[nodiscard]] bool is_valid_event_name(std::string_view name);

class EventBus {
 public:
  // The windows outlive the bus.
  explicit EventBus(platform::WindowSystem& windows) : windows_(windows) {}

  // The key the window's bridge checks on delivery.
  void add_window(std::string_view label, std::string key);
  void remove_window(std::string_view label);
  // The page is gone; so are its listeners.
  void clear_listeners(std::string_view label);

  // The new listener's id, unique for the life of the process.
  [[nodiscard]] std::uint64_t listen(std::string_view label, std::string_view event);
  void unlisten(std::string_view label, std::string_view event, std::uint64_t id);

  // To every window that listens.
  void emit(std::string_view event, const nlohmann::ordered_json& payload, const std::optional<std::string>& source);
  // To the window with this label, if it listens; nothing when there is none.
  void emit_to(std::string_view target, std::string_view event, const nlohmann::ordered_json& payload,
               const std::optional<std::string>& source);

  [[nodiscard]] std::size_t listener_count(std::string_view label) const;

 private:
  struct Window {
    std::string key;
    std::map<std::uint64_t, std::string> listeners;  // id → event
  };
  void deliver(const std::string& label, const Window& window, std::string_view event,
               const nlohmann::ordered_json& payload, const std::optional<std::string>& source);

  platform::WindowSystem& windows_;
  std::map<std::string, Window, std::less<>> windows_by_label_;
  std::uint64_t next_id_ = 1;
};

}  // namespace qiro::lib

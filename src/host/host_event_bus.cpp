/*
 * Keeps, per window label, a bridge key and the event names its page listens to, and sends an
 * event by evaluating a script in each listening window. A label has to be added before its
 * listeners can be stored. Both ways of emitting end in the same delivery step, which does the
 * name check and builds the script with the window's key.
 */
#include "host_event_bus.h"

#include <algorithm>

#include "host_bridge_script.h"

namespace qiro::lib {

bool is_valid_event_name(std::string_view name) {
  return platform::is_valid_window_label(name);  // the same alphabet and length
}

void EventBus::add_window(std::string_view label, std::string key) {
  // Assignment replaces an existing entry, so adding a label again installs the new key and drops
  // the old listeners.
  windows_by_label_[std::string(label)] = Window{std::move(key), {}};
}

void EventBus::remove_window(std::string_view label) {
  if (auto it = windows_by_label_.find(label); it != windows_by_label_.end()) windows_by_label_.erase(it);
}

void EventBus::clear_listeners(std::string_view label) {
  if (auto it = windows_by_label_.find(label); it != windows_by_label_.end()) it->second.listeners.clear();
}

std::uint64_t EventBus::listen(std::string_view label, std::string_view event) {
  // The id is used up even when the label is unknown; the caller then holds an id that matches no
  // listener.
  const std::uint64_t id = next_id_++;
  if (auto it = windows_by_label_.find(label); it != windows_by_label_.end()) {
    it->second.listeners.emplace(id, std::string(event));
  }
  return id;
}

void EventBus::unlisten(std::string_view label, std::string_view event, std::uint64_t id) {
  auto it = windows_by_label_.find(label);
  if (it == windows_by_label_.end()) return;
  auto listener = it->second.listeners.find(id);
  // Window, id and event name must all match; otherwise the call changes nothing.
  if (listener != it->second.listeners.end() && listener->second == event) it->second.listeners.erase(listener);
}

void EventBus::emit(std::string_view event, const nlohmann::ordered_json& payload,
                    const std::optional<std::string>& source) {
  // A listener's page may create or close windows while it runs; deliver to a copy.
  const auto windows = windows_by_label_;
  for (const auto& [label, window] : windows) deliver(label, window, event, payload, source);
}

void EventBus::emit_to(std::string_view target, std::string_view event, const nlohmann::ordered_json& payload,
                       const std::optional<std::string>& source) {
  auto it = windows_by_label_.find(target);
  if (it != windows_by_label_.end()) deliver(it->first, it->second, event, payload, source);
}

std::size_t EventBus::listener_count(std::string_view label) const {
  auto it = windows_by_label_.find(label);
  return it == windows_by_label_.end() ? 0 : it->second.listeners.size();
}

void EventBus::deliver(const std::string& label, const Window& window, std::string_view event,
                       const nlohmann::ordered_json& payload, const std::optional<std::string>& source) {
  // One match is enough: two listeners for the same name in one window still lead to a single
  // script.
  const bool listens = std::any_of(window.listeners.begin(), window.listeners.end(),
                                   [&](const auto& listener) { return listener.second == event; });
  if (!listens) return;
  // A window that has just gone loses the event, like one that does not listen.
  (void)windows_.evaluate_script(label, event_delivery_script(window.key, event, payload, source));
}

}  // namespace qiro::lib

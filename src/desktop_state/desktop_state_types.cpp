/*
 * Turns the state and its changes into JSON. The snapshot uses ordered_json, which writes keys in
 * the order they were inserted, while event payloads use plain json, which sorts them by name.
 * Both take their lock and power words from the same two name functions, so a renamed word changes
 * the snapshot and the events together.
 */
#include "desktop_state_types.h"

#include <cstdlib>

namespace qiro::desktop_state {

std::string_view lock_state_name(LockState state) {
  switch (state) {
    case LockState::Unknown:
      return "unknown";
    case LockState::Locked:
      return "locked";
    case LockState::Unlocked:
      return "unlocked";
  }
  // Reached only with a number outside the enumerators, such as a cast from 3. Having no default
  // label lets compilers warn when a new enumerator lacks a case.
  std::abort();
}

std::string_view power_state_name(PowerState state) {
  switch (state) {
    case PowerState::Active:
      return "active";
    case PowerState::Suspended:
      return "suspended";
  }
  std::abort();
}

nlohmann::ordered_json to_json(const DesktopStateSnapshot& snapshot) {
  nlohmann::ordered_json main_window = nlohmann::ordered_json::object();
  // The order of these assignments is the order of the keys in the output.
  main_window["visible"] = snapshot.main_window.visible;
  main_window["minimized"] = snapshot.main_window.minimized;
  main_window["focused"] = snapshot.main_window.focused;

  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["lockState"] = lock_state_name(snapshot.lock_state);
  json["mainWindow"] = std::move(main_window);
  json["powerState"] = power_state_name(snapshot.power_state);
  json["explicitQuit"] = snapshot.explicit_quit;
  return json;
}

namespace {

constexpr int kEventVersion = 1;

struct EventPayload {
  nlohmann::json operator()(const LockStateChange& change) const {
    return {{"state", lock_state_name(change.state)}, {"type", "lock-state"}, {"version", kEventVersion}};
  }
  nlohmann::json operator()(const MainWindowChange& change) const {
    return {{"focused", change.state.focused},
            {"minimized", change.state.minimized},
            {"type", "main-window"},
            {"version", kEventVersion},
            {"visible", change.state.visible}};
  }
  nlohmann::json operator()(const PowerStateChange& change) const {
    return {{"state", power_state_name(change.state)}, {"type", "power-state"}, {"version", kEventVersion}};
  }
  nlohmann::json operator()(const ExplicitQuitChange&) const {
    return {{"type", "explicit-quit"}, {"version", kEventVersion}};
  }
};

}  // namespace

nlohmann::json desktop_state_event_payload(const DesktopStateChange& change) {
  // Picks the overload for the alternative the variant holds. A new kind of change without an
  // overload in EventPayload does not compile.
  return std::visit(EventPayload{}, change);
}

}  // namespace qiro::desktop_state

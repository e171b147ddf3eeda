#pragma once
// The facts the shell keeps about the desktop, what a change of them looks like, and their JSON.

#include <cstdint>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform_lock_probe.h"

namespace qiro::desktop_state {

using platform::LockState;

// Stored in one byte. Only "active" is ever written: nothing in the shell observes a suspend.
enum class PowerState : std::uint8_t {
  Active = 0,
  Suspended = 1,
};

struct MainWindowState {
  bool visible = false;
  bool minimized = false;
  bool focused = false;

  friend bool operator==(const MainWindowState&, const MainWindowState&) = default;
};

struct LockStateChange {
  LockState state;
};
struct MainWindowChange {
  MainWindowState state;
};
struct PowerStateChange {
  PowerState state;
};
struct ExplicitQuitChange {};

using DesktopStateChange = std::variant<LockStateChange, MainWindowChange, PowerStateChange, ExplicitQuitChange>;

struct DesktopStateSnapshot {
  LockState lock_state = LockState::Unknown;
  MainWindowState main_window;
  PowerState power_state = PowerState::Active;
  bool explicit_quit = false;

  friend bool operator==(const DesktopStateSnapshot&, const DesktopStateSnapshot&) = default;
};

// "unknown", "locked", "unlocked".
[[nodiscard]] std::string_view lock_state_name(LockState state);
// "active", "suspended".
[[nodiscard]] std::string_view power_state_name(PowerState state);

// {"lockState":…,"mainWindow":{"visible":…,"minimized":…,"focused":…},"powerState":…,
// "explicitQuit":…}: the keys in this order, which the service page's reader relies on.
[[nodiscard]] nlohmann::ordered_json to_json(const DesktopStateSnapshot& snapshot);

// The payload of one qiro:desktop-state event: `version` 1 and a `type`, with the keys in byte
// order of their names (nlohmann::json keeps object keys sorted that way).
[[nodiscard]] nlohmann::json desktop_state_event_payload(const DesktopStateChange& change);

}  // namespace qiro::desktop_state

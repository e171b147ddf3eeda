#pragma once
// The tray picture that the notification-service window publishes: one entry per organisation
// with its unread count and connection, the active organisation and the unread total.
//
// Each record is read from a JSON object (keys other than its fields are ignored) or from a
// JSON array holding exactly one value per field in declared order, optional fields as a value
// or null. Counts are unsigned integers of the field's width written without fraction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base_result.h"

namespace qiro::tray {

// Declared order; the names are the wire values.
enum class TrayConnectionState : std::uint8_t {
  Disconnected,
  Connecting,
  Retrying,
  Connected,
  LoginRequired,
};

// What choosing the organisation in the tray means.
struct NotificationTrayAction {
  std::string type;
  std::string organization_id;

  friend bool operator==(const NotificationTrayAction&, const NotificationTrayAction&) = default;
};

struct NotificationTrayOrganization {
  std::string organization_id;
  std::string organization_name;  // the menu label, as sent
  std::optional<std::string> logo_url;
  std::uint32_t unread_count = 0;
  TrayConnectionState connection_state = TrayConnectionState::Disconnected;
  NotificationTrayAction action;

  friend bool operator==(const NotificationTrayOrganization&, const NotificationTrayOrganization&) = default;
};

struct NotificationTrayState {
  std::uint8_t version = 0;
  std::uint32_t total_unread = 0;
  std::optional<std::string> active_organization_id;
  std::vector<NotificationTrayOrganization> organizations;

  friend bool operator==(const NotificationTrayState&, const NotificationTrayState&) = default;
};

enum class TrayStateReadError : std::uint8_t {
  Unreadable,
};

// The problem names the field, e.g. "organizations[2].unreadCount: expected an unsigned
// 32-bit integer"; a problem of the whole record names none.
[[nodiscard]] base::Result<NotificationTrayState, TrayStateReadError> parse_notification_tray_state(
    const nlohmann::json& value);

}  // namespace qiro::tray

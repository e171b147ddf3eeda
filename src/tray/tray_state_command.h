#pragma once
// set_notification_tray_state: checks the tray picture that the notification-service window
// sends, then rebuilds the tray's menu and tooltip from it. The shell keeps no copy of the
// picture; menu and tooltip are the only trace a call leaves.

#include <string_view>

#include "host_command_outcome.h"
#include "platform_tray.h"
#include "tray_state.h"

namespace qiro::tray {

inline constexpr std::string_view kInvalidTrayStateText = "invalid notification tray state";
inline constexpr std::string_view kInvalidTrayActiveOrganizationText = "invalid notification tray active Organization";
inline constexpr std::string_view kInvalidTrayOrganizationText = "invalid notification tray Organization";
inline constexpr std::string_view kInvalidTrayUnreadTotalText = "invalid notification tray unread total";
inline constexpr std::string_view kTrayUnavailableText = "notification tray is unavailable";

inline constexpr std::size_t kMaxTrayOrganizations = 100;
inline constexpr std::size_t kMaxTrayOrganizationNameBytes = 160;
inline constexpr std::uint32_t kMaxTrayOrganizationUnread = 10000;
inline constexpr std::uint32_t kTrayUnreadTotalCap = 100000;
inline constexpr std::size_t kMinTrayLogoUrlBytes = 8;
inline constexpr std::size_t kMaxTrayLogoUrlBytes = 2048;

// The picture's own rules, in order; the first that fails decides the text. Nothing changes.
[[nodiscard]] lib::CommandOutcome validate_notification_tray_state(const NotificationTrayState& state);

// The command after its caller passed the window gate: validates, then replaces the menu of
// the icon main-tray and then its tooltip. `trays` may be null (no tray: "notification tray is
// unavailable"). A menu that cannot be set leaves the tooltip as it was; a tooltip that cannot
// be set keeps the new menu. Answers null.
[[nodiscard]] lib::CommandOutcome set_notification_tray_state(platform::TrayHost* trays,
                                                              const NotificationTrayState& state);

}  // namespace qiro::tray

#pragma once
// The tray menu as a model of our own: which items it holds for a tray picture, top to bottom.
// The platform tray renders the model.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform_tray.h"
#include "tray_state.h"

namespace qiro::tray {

inline constexpr std::string_view kTrayIconId = "main-tray";

inline constexpr std::string_view kShowItemId = "show";
inline constexpr std::string_view kLogoutAllItemId = "logout-all";
inline constexpr std::string_view kQuitItemId = "quit";
// Followed by the organisation's identifier; stable across rebuilds.
inline constexpr std::string_view kOrganizationItemPrefix = "organization:";

// show; with two or more organisations a separator and one item per organisation in list
// order, the active one (byte-equal identifier) marked "✓ "; with one or more a separator and
// logout-all; a separator and quit. A repeated identifier marks every copy.
[[nodiscard]] platform::TrayMenu build_tray_menu(std::span<const NotificationTrayOrganization> organizations,
                                                 std::optional<std::string_view> active_organization_id);

// Marks the menu to be laid out right to left, separators included.
void make_menu_right_to_left(platform::TrayMenu& menu);

// "QiroDesk · {n} unread" when there is anything unread, else "QiroDesk".
[[nodiscard]] std::string tray_tooltip(std::uint32_t total_unread);

}  // namespace qiro::tray

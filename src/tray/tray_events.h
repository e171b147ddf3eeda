#pragma once
// What the tray's menu choices and pointer events do: show the main window, tell it of a
// chosen organisation or of the request to sign out of every organisation, or quit.

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config_window_labels.h"
#include "desktop_state_authority.h"
#include "host_running_app.h"
#include "platform_tray.h"

namespace qiro::tray {

inline constexpr std::string_view kNotificationTrayEvent = "qiro:notification-tray";

// Everything the handlers reach; all of it outlives the tray.
struct TrayContext {
  lib::HostApp& app;
  desktop_state::DesktopStateAuthority& authority;
  // Shows, unminimises and focuses the main window, then records its state.
  std::function<void()> show_main_window;
};

// {"type":"logout-all","version":1}
[[nodiscard]] nlohmann::json logout_all_event_payload();
// {"action":{"organizationId":…,"type":"switch-organization"},"type":"organization-selected",
// "version":1}. The identifier is passed on unchecked: the main window judges it.
[[nodiscard]] nlohmann::json organization_selected_event_payload(std::string_view organization_id);

// On the event-loop thread, for every menu choice. Ids are compared byte for byte; an unknown
// id does nothing. The main window is shown before it is told anything; quit records the
// explicit quit, then asks the application to exit with code 0.
void handle_tray_menu_event(const TrayContext& context, std::string_view item_id);

// On the event-loop thread, for every pointer event on the icon: a left button going down or
// up shows the main window; everything else is left alone.
void handle_tray_icon_event(const TrayContext& context, const platform::TrayIconEvent& event);

}  // namespace qiro::tray

#include "tray_events.h"

#include <string>

#include "tray_menu.h"

namespace qiro::tray {

namespace {

constexpr int kQuitExitCode = 0;

void show_and_tell_main(const TrayContext& context, const nlohmann::json& payload) {
  context.show_main_window();
  // Nobody listening is not a failure: the window has been shown either way.
  context.app.emit_to(config::kMainWindowLabel, kNotificationTrayEvent, payload);
}

}  // namespace

nlohmann::json logout_all_event_payload() { return {{"type", "logout-all"}, {"version", 1}}; }

nlohmann::json organization_selected_event_payload(std::string_view organization_id) {
  return {
      {"action", {{"organizationId", std::string(organization_id)}, {"type", "switch-organization"}}},
      {"type", "organization-selected"},
      {"version", 1},
  };
}

void handle_tray_menu_event(const TrayContext& context, std::string_view item_id) {
  if (item_id == kLogoutAllItemId) {
    show_and_tell_main(context, logout_all_event_payload());
  } else if (item_id == kShowItemId) {
    context.show_main_window();
  } else if (item_id == kQuitItemId) {
    context.authority.mark_explicit_quit();
    context.app.exit(kQuitExitCode);
  } else if (item_id.starts_with(kOrganizationItemPrefix)) {
    show_and_tell_main(context, organization_selected_event_payload(item_id.substr(kOrganizationItemPrefix.size())));
  }
}

void handle_tray_icon_event(const TrayContext& context, const platform::TrayIconEvent& event) {
  using platform::TrayIconEventKind;
  const bool button = event.kind == TrayIconEventKind::ButtonDown || event.kind == TrayIconEventKind::ButtonUp;
  if (button && event.button == platform::TrayButton::Left) context.show_main_window();
}

}  // namespace qiro::tray

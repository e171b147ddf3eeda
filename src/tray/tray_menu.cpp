#include "tray_menu.h"

#include <utility>

#include "tray_messages.h"

namespace qiro::tray {

namespace {

using platform::TrayMenu;
using platform::TrayMenuItem;
using platform::TrayMenuItemKind;

void add_item(TrayMenu& menu, std::string id, std::string label) {
  menu.items.push_back({TrayMenuItemKind::Text, std::move(id), std::move(label)});
}

void add_separator(TrayMenu& menu) { menu.items.push_back({TrayMenuItemKind::Separator, {}, {}}); }

}  // namespace

TrayMenu build_tray_menu(std::span<const NotificationTrayOrganization> organizations,
                         std::optional<std::string_view> active_organization_id) {
  TrayMenu menu;
  add_item(menu, std::string(kShowItemId), std::string(kShowLabel));
  // With a single organisation there is nothing to switch to.
  if (organizations.size() > 1) {
    add_separator(menu);
    for (const auto& organization : organizations) {
      const bool active = active_organization_id && *active_organization_id == organization.organization_id;
      std::string label = active ? std::string(kActiveMark) + organization.organization_name
                                 : organization.organization_name;
      add_item(menu, std::string(kOrganizationItemPrefix) + organization.organization_id, std::move(label));
    }
  }
  if (!organizations.empty()) {
    add_separator(menu);
    add_item(menu, std::string(kLogoutAllItemId), std::string(kLogoutAllLabel));
  }
  add_separator(menu);
  add_item(menu, std::string(kQuitItemId), std::string(kQuitLabel));
  return menu;
}

void make_menu_right_to_left(TrayMenu& menu) { menu.right_to_left = true; }

std::string tray_tooltip(std::uint32_t total_unread) {
  if (total_unread == 0) return std::string(kTooltipName);
  std::string text(kTooltipUnreadPrefix);
  text += std::to_string(total_unread);
  text += kTooltipUnreadSuffix;
  return text;
}

}  // namespace qiro::tray

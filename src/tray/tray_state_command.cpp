#include "tray_state_command.h"

#include <algorithm>
#include <string>

#include "base_utf8.h"
#include "notification_storage_profile_rules.h"
#include "tray_menu.h"

namespace qiro::tray {

namespace {

using lib::CommandError;
using lib::command_failure;
using base::is_blank;
using notification_storage::is_valid_organization_id;

constexpr std::string_view kSwitchOrganizationAction = "switch-organization";
constexpr std::string_view kLogoUrlScheme = "https://";

lib::CommandOutcome fail(std::string_view text) { return command_failure(CommandError::Failed, std::string(text)); }

bool entry_is_valid(const NotificationTrayOrganization& entry) {
  if (!is_valid_organization_id(entry.organization_id)) return false;
  // The length counts the name as sent, blanks at its ends included.
  if (is_blank(entry.organization_name)) return false;
  if (entry.organization_name.size() > kMaxTrayOrganizationNameBytes) return false;
  if (entry.unread_count > kMaxTrayOrganizationUnread) return false;
  if (entry.action.type != kSwitchOrganizationAction) return false;
  if (entry.action.organization_id != entry.organization_id) return false;
  if (entry.logo_url) {
    const std::string& logo = *entry.logo_url;
    if (logo.size() < kMinTrayLogoUrlBytes || logo.size() > kMaxTrayLogoUrlBytes) return false;
    if (!logo.starts_with(kLogoUrlScheme)) return false;
  }
  return true;
}

}  // namespace

lib::CommandOutcome validate_notification_tray_state(const NotificationTrayState& state) {
  if (state.version != 1 || state.organizations.size() > kMaxTrayOrganizations) return fail(kInvalidTrayStateText);

  // Judged against the entries as sent, before any entry is checked.
  if (const auto& active = state.active_organization_id) {
    const bool listed = std::any_of(state.organizations.begin(), state.organizations.end(),
                                    [&](const auto& entry) { return entry.organization_id == *active; });
    if (!is_valid_organization_id(*active) || !listed) return fail(kInvalidTrayActiveOrganizationText);
  }

  if (!std::all_of(state.organizations.begin(), state.organizations.end(), entry_is_valid)) {
    return fail(kInvalidTrayOrganizationText);
  }

  // Under the limits above the sum stays below a million, far inside 32 bits.
  std::uint32_t sum = 0;
  for (const auto& entry : state.organizations) sum += entry.unread_count;
  if (std::min(sum, kTrayUnreadTotalCap) != state.total_unread) return fail(kInvalidTrayUnreadTotalText);

  return nlohmann::ordered_json(nullptr);
}

lib::CommandOutcome set_notification_tray_state(platform::TrayHost* trays, const NotificationTrayState& state) {
  auto valid = validate_notification_tray_state(state);
  if (!valid.ok()) return valid;

  std::optional<std::string_view> active;
  if (state.active_organization_id) active = *state.active_organization_id;
  platform::TrayMenu menu = build_tray_menu(state.organizations, active);
  make_menu_right_to_left(menu);

  std::shared_ptr<platform::TrayIcon> icon = trays ? trays->find_icon(kTrayIconId) : nullptr;
  if (!icon) return fail(kTrayUnavailableText);

  if (auto shown = icon->set_menu(std::move(menu)); !shown.ok()) return fail(shown.error().text);
  if (auto shown = icon->set_tooltip(tray_tooltip(state.total_unread)); !shown.ok()) return fail(shown.error().text);
  if (auto shown = icon->set_badge_count(state.total_unread); !shown.ok()) return fail(shown.error().text);
  return nlohmann::ordered_json(nullptr);
}

}  // namespace qiro::tray

/*
 * Keeps the tray state that all backends share: a setter compares the new value with the stored
 * one, hands a change to the backend's show function and stores it only on success, so a failed
 * change can be tried again. TrayHost checks a spec before the backend sees it and records the
 * icon only once it was made, which leaves the id free after a failure.
 */
#include "platform_tray.h"

#include <utility>

namespace qiro::platform {

// Only stores the values. A virtual call from here would not reach the backend's class, so the
// backend has to show the first menu and tooltip itself.
TrayIcon::TrayIcon(const TrayIconSpec& spec)
    : id_(spec.id),
      menu_(spec.menu),
      tooltip_(spec.tooltip),
      on_menu_event_(spec.on_menu_event),
      on_icon_event_(spec.on_icon_event) {}

TrayResult<TrayDone> TrayIcon::set_menu(TrayMenu menu) {
  if (menu == menu_) return TrayDone{};
  auto shown = show_menu_impl(menu);
  if (shown.ok()) menu_ = std::move(menu);
  return shown;
}

TrayResult<TrayDone> TrayIcon::set_tooltip(std::string tooltip) {
  if (tooltip == tooltip_) return TrayDone{};
  auto shown = show_tooltip_impl(tooltip);
  if (shown.ok()) tooltip_ = std::move(tooltip);
  return shown;
}

TrayResult<TrayDone> TrayIcon::set_badge_count(std::uint32_t count) {
  if (count == badge_count_) return TrayDone{};
  auto shown = show_badge_impl(count);
  if (shown.ok()) badge_count_ = count;
  return shown;
}

void TrayIcon::deliver_menu_event(std::string_view item_id) const {
  // Handlers are optional, and calling an empty std::function throws.
  if (on_menu_event_) on_menu_event_(item_id);
}

void TrayIcon::deliver_icon_event(const TrayIconEvent& event) const {
  if (on_icon_event_) on_icon_event_(event);
}

TrayResult<std::shared_ptr<TrayIcon>> TrayHost::create_icon(TrayIconSpec spec) {
  if (spec.id.empty()) return base::Error<TrayError>{TrayError::InvalidIcon, "a tray icon needs an id"};
  if (icons_.contains(spec.id)) {
    return base::Error<TrayError>{TrayError::InvalidIcon, "a tray icon with the id " + spec.id + " already exists"};
  }
  if (spec.image_png.empty()) return base::Error<TrayError>{TrayError::InvalidIcon, "a tray icon needs an image"};
  // Copied first, because spec is moved into the backend on the next line.
  std::string id = spec.id;
  auto created = create_icon_impl(std::move(spec));
  if (created.ok()) icons_.emplace(std::move(id), created.value());
  return created;
}

std::shared_ptr<TrayIcon> TrayHost::find_icon(std::string_view id) const {
  // The map's std::less<> compares a string_view directly, without building a string.
  auto it = icons_.find(id);
  return it == icons_.end() ? nullptr : it->second;
}

}  // namespace qiro::platform

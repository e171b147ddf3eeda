#include "tray_icon.h"

#include <string>

#include "tray_menu.h"

namespace qiro::tray {

platform::TrayResult<std::shared_ptr<platform::TrayIcon>> create_main_tray_icon(
    platform::TrayHost& trays, const TrayContext& context, std::span<const unsigned char> image_png) {
  platform::TrayIconSpec spec;
  spec.id = std::string(kTrayIconId);
  spec.image_png.assign(image_png.begin(), image_png.end());
  spec.tooltip = tray_tooltip(0);
  spec.menu = build_tray_menu({}, std::nullopt);
  make_menu_right_to_left(spec.menu);
  spec.menu_on_left_click = false;
  spec.on_menu_event = [context](std::string_view item_id) { handle_tray_menu_event(context, item_id); };
  spec.on_icon_event = [context](const platform::TrayIconEvent& event) { handle_tray_icon_event(context, event); };
  return trays.create_icon(std::move(spec));
}

}  // namespace qiro::tray

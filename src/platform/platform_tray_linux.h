#pragma once
// The tray on a Linux desktop: an AppIndicator (StatusNotifierItem) whose menu is our model
// rendered into a GtkMenu and exported over D-Bus, right to left when the model says so.
//
// What the indicator protocol leaves to the panel: it opens the menu on a click of either
// button and reports no clicks on the icon, so icon events never arrive and
// menu_on_left_click cannot be honoured. It has no tooltip either, so the tooltip text is
// also the indicator's title (once a panel shows it: the stand-in icon of the desktop's tray
// would name its window so), and the badge count is drawn onto the icon's image (a new file
// in the icon's folder, named anew so the panel reloads it). Without a panel on the session
// bus the indicator falls back to the desktop's tray, silently.
//
// Needs GTK initialised with a display; everything runs on the GTK main thread.

#include <filesystem>
#include <memory>
#include <string>

#include "platform_tray.h"

namespace qiro::platform {

class AppIndicatorTrayHost final : public TrayHost {
 public:
  // The indicator of icon `id` is known to panels as "<application_id>.<id>".
  explicit AppIndicatorTrayHost(std::string application_id);
  ~AppIndicatorTrayHost() override;
  AppIndicatorTrayHost(const AppIndicatorTrayHost&) = delete;
  AppIndicatorTrayHost& operator=(const AppIndicatorTrayHost&) = delete;

 private:
  [[nodiscard]] TrayResult<std::shared_ptr<TrayIcon>> create_icon_impl(TrayIconSpec spec) override;

  std::string application_id_;
};

}  // namespace qiro::platform

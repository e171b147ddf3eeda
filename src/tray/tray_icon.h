#pragma once
// The shell's one tray icon, made at start-up and found again by its id.

#include <memory>
#include <span>

#include "platform_tray.h"
#include "tray_events.h"

namespace qiro::tray {

// Creates the icon main-tray: the given image, the tooltip "QiroDesk", the menu for no
// organisations made right to left, the menu not opened by the left button, and the handlers
// of this folder over `context`. Fails with the tray's own error.
[[nodiscard]] platform::TrayResult<std::shared_ptr<platform::TrayIcon>> create_main_tray_icon(
    platform::TrayHost& trays, const TrayContext& context, std::span<const unsigned char> image_png);

}  // namespace qiro::tray

#pragma once
// The tray's part of start-up: its host managed for the tray-state command to find, and the
// icon main-tray made on it.

#include <memory>
#include <span>

#include "host_managed_state.h"
#include "platform_tray.h"
#include "tray_events.h"

namespace qiro::tray {

// Manages `trays` as the TrayHost, then creates the icon main-tray with the handlers over
// `context`. Fails with the tray's own error when the icon cannot be made.
[[nodiscard]] platform::TrayResult<platform::TrayDone> set_up_tray(lib::ManagedState& state,
                                                                   std::shared_ptr<platform::TrayHost> trays,
                                                                   const TrayContext& context,
                                                                   std::span<const unsigned char> image_png);

}  // namespace qiro::tray

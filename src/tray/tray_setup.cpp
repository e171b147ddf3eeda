#include "tray_setup.h"

#include "tray_icon.h"

namespace qiro::tray {

platform::TrayResult<platform::TrayDone> set_up_tray(lib::ManagedState& state, std::shared_ptr<platform::TrayHost> trays,
                                                     const TrayContext& context,
                                                     std::span<const unsigned char> image_png) {
  platform::TrayHost& host = *trays;
  state.manage<platform::TrayHost>(std::move(trays));
  auto icon = create_main_tray_icon(host, context, image_png);
  if (!icon.ok()) return icon.error();
  return platform::TrayDone{};
}

}  // namespace qiro::tray

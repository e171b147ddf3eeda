/*
 * Refreshes the lock state before copying the snapshot, so the reply includes that probe's result.
 */
#include "desktop_state_commands.h"

namespace qiro::desktop_state {

lib::CommandOutcome read_desktop_state(DesktopStateAuthority& authority) {
  authority.refresh_lock_state();
  return to_json(authority.desktop_state_snapshot());
}

}  // namespace qiro::desktop_state

/*
 * Turns a change into its JSON payload and emits it to one window, addressed by label.
 */
#include "desktop_state_notifier.h"

namespace qiro::desktop_state {

void emit_desktop_state_change(lib::HostApp& app, const DesktopStateChange& change) {
  app.emit_to(config::kNotificationServiceWindowLabel, kDesktopStateEvent, desktop_state_event_payload(change));
}

}  // namespace qiro::desktop_state

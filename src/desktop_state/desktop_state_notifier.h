#pragma once
// Who hears of a change of the desktop state, and the shell's listener that pushes each change
// to the notification-service window.

#include <string_view>

#include "config_window_labels.h"
#include "desktop_state_types.h"
#include "host_running_app.h"

namespace qiro::desktop_state {

inline constexpr std::string_view kDesktopStateEvent = "qiro:desktop-state";

class DesktopStateNotifier {
 public:
  virtual ~DesktopStateNotifier() = default;

  // Called on the thread that made the change, never under the authority's lock, so it may
  // call back into the authority.
  virtual void notify(const DesktopStateChange& change) = 0;
};

// Sends the change as qiro:desktop-state to notification-service only. A window that does not
// exist or does not listen loses the event; its page catches up through read_desktop_state.
void emit_desktop_state_change(lib::HostApp& app, const DesktopStateChange& change);

class HostDesktopStateNotifier final : public DesktopStateNotifier {
 public:
  // The application outlives the notifier.
  explicit HostDesktopStateNotifier(lib::HostApp& app) : app_(app) {}

  void notify(const DesktopStateChange& change) override { emit_desktop_state_change(app_, change); }

 private:
  lib::HostApp& app_;
};

}  // namespace qiro::desktop_state

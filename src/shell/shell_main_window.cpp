/*
 * Keeps the main window alive across close requests and reports its condition to the desktop state
 * authority. A show, a resize, a focus change or a state change ends in sync_main_window_state,
 * which queries the window system afresh and takes nothing from the event. A close writes its own
 * record instead, with visible and focused set to false.
 */
#include "shell_main_window.h"

#include "desktop_state_authority.h"

namespace qiro::lib {

namespace {

bool answer_or_false(const platform::PlatformResult<bool>& answer) { return answer.ok() && answer.value(); }

}  // namespace

std::optional<std::string> main_window(const App& app) {
  if (!app.windows.has_window(config::kMainWindowLabel)) return std::nullopt;
  return std::string(config::kMainWindowLabel);
}

bool handle_window_event(App& app, std::string_view label, HostWindowEvent event) {
  if (label != config::kMainWindowLabel) return false;
  switch (event) {
    case HostWindowEvent::CloseRequested: {
      auto authority = app.state.find<desktop_state::DesktopStateAuthority>();
      // Checked before the hide: without an authority a close ends the process, whereas
      // sync_main_window_state returns quietly.
      if (!authority) fail_missing_state("DesktopStateAuthority");
      (void)app.windows.hide(label);
      // The one flag that is queried here: a window closed while minimised is recorded as false,
      // true, false.
      const bool minimized = answer_or_false(app.windows.is_minimized(label));
      // The hide may take effect after this; the record does not wait for it.
      authority->set_main_window_state(false, minimized, false);
      return true;
    }
    case HostWindowEvent::Resized:
    case HostWindowEvent::FocusChanged:
    case HostWindowEvent::StateChanged:
      sync_main_window_state(app);
      return false;
    case HostWindowEvent::Moved:
    case HostWindowEvent::Destroyed:
      return false;
  }
  return false;
}

void show_main_window(App& app) {
  if (auto label = main_window(app)) {
    (void)app.windows.show(*label);
    (void)app.windows.unminimize(*label);
    (void)app.windows.set_focus(*label);
  }
  // Runs after the three requests, so the record holds what they achieved, not what was asked.
  sync_main_window_state(app);
}

void sync_main_window_state(App& app) {
  auto label = main_window(app);
  if (!label) return;
  auto authority = app.state.find<desktop_state::DesktopStateAuthority>();
  if (!authority) return;
  const bool visible = answer_or_false(app.windows.is_visible(*label));
  const bool minimized = answer_or_false(app.windows.is_minimized(*label));
  const bool focused = answer_or_false(app.windows.is_focused(*label));
  authority->set_main_window_state(visible, minimized, focused);
}

}  // namespace qiro::lib

#pragma once
// The framework commands pages call by wire name ("plugin:<module>|<command>"): windows,
// web-view windows, events, the opener, launch at login and system notifications. Every call is decided by the
// configuration's grant table for the calling window first; a granted command the host does
// not implement answers an error; then the arguments are decoded, then the command runs.
//
// Arguments (JSON object keys; "label" is the target window and defaults to the caller's):
//   plugin:window|get_all_windows            {}                      → ["main", …]
//   plugin:window|show, hide, unminimize, set_focus, start_dragging, close, destroy
//                                            {label?}                → null
//   plugin:window|is_visible, is_minimized, is_focused
//                                            {label?}                → boolean
//   plugin:window|scale_factor               {label?}                → number
//   plugin:window|current_monitor            {label?}                → Monitor or null
//   plugin:window|set_size                   {label?, width, height} → null (logical pixels)
//   plugin:window|set_position               {label?, x, y}          → null (logical pixels)
//   plugin:window|set_always_on_top          {label?, value}         → null
//   plugin:window|set_badge_count            {label?, value?}        → null (integer; null or absent clears)
//   plugin:window|set_overlay_icon           {label?, value?}        → null (PNG bytes as an array of
//                                                                      0…255; null or absent clears)
//   plugin:webview|create_webview_window     {label, url, title?, width?, height?, minWidth?,
//                                             minHeight?, maxWidth?, maxHeight?, x?, y?, center?,
//                                             resizable?, closable?, decorations?, visible?, focus?,
//                                             focusable?, alwaysOnTop?, skipTaskbar?, transparent?,
//                                             userAgent?}            → null
//   plugin:event|listen                      {event}                 → listener id
//   plugin:event|unlisten                    {event, id}             → null
//   plugin:event|emit                        {event, payload?}       → null (to every window)
//   plugin:event|emit_to                     {target, event, payload?} → null
//   plugin:opener|open_url                   {url}                   → null
//   plugin:autostart|enable, disable         {}                      → null
//   plugin:autostart|is_enabled              {}                      → boolean
//   plugin:notification|is_permission_granted {}                     → boolean
//   plugin:notification|request_permission, permission_state
//                                            {}                      → "granted" or "denied"
//   plugin:notification|notify               {title, body?, icon?}   → null (icon: a theme icon name)
//
// Monitor: {"name", "position": {"x", "y"}, "size": {"width", "height"},
//           "workArea": {"position": {"x", "y"}, "size": {"width", "height"}}, "scaleFactor"},
// all in physical pixels.

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config_permissions.h"
#include "host_command_outcome.h"
#include "host_event_bus.h"
#include "platform_autostart.h"
#include "platform_desktop_notifier.h"
#include "platform_launcher_badge.h"
#include "platform_opener.h"
#include "platform_window_system.h"

namespace qiro::lib {

inline constexpr std::string_view kFrameworkPrefix = "plugin:";

struct FrameworkContext {
  const config::ResolvedPermissions& permissions;
  platform::WindowSystem& windows;
  EventBus& events;
  platform::UrlOpener& opener;
  platform::LaunchAtLogin& launch_at_login;
  platform::LauncherBadge& badge;
  platform::DesktopNotifier& notifier;
  // Makes a window showing a host page with the bridge; refuses a label in use.
  std::function<platform::PlatformResult<platform::Done>(platform::WindowSpec)> create_page_window;
};

[[nodiscard]] bool is_framework_command(std::string_view name);

// arguments: nullptr when the page sent raw bytes or no JSON object. On the event-loop thread.
[[nodiscard]] CommandOutcome run_framework_command(FrameworkContext& context, std::string_view command,
                                                   std::string_view caller, const nlohmann::ordered_json* arguments);

}  // namespace qiro::lib

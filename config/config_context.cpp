/*
 * Assembles the application's configuration record from constants, the shell's build settings and
 * the resolved window permissions. build_generated_context fills the record in one pass and hands
 * it back by value. A bad version, an unresolvable permission or a missing icon ends the process
 * through fail_start_up, so a caller never receives a partly built record.
 */
#include "config_context.h"

#include <cstdio>
#include <cstdlib>

#include "config_window_labels.h"

namespace qiro::config {
namespace {

// The literals join without a separator, so each piece but the last must end in its own space. The
// test compares the whole text and its length; change both together.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' asset: http://asset.localhost data: blob: https:; font-src 'self' data:; "
    "media-src 'self' asset: http://asset.localhost data: blob: https:; "
    "connect-src 'self' ipc: http://ipc.localhost https: wss:; worker-src 'self' blob:; "
    "frame-ancestors 'none'; base-uri 'self'; form-action 'self'; object-src 'none'";

std::vector<WindowConfig> build_windows() {
  WindowConfig main;
  main.label = kMainWindowLabel;
  main.url = "index.html";
  main.title = "QiroDesk";
  main.width = 1440;
  main.height = 760;
  main.min_width = 1120;
  main.min_height = 680;
  main.center = true;
  main.drag_drop_enabled = false;

  WindowConfig service;
  service.label = kNotificationServiceWindowLabel;
  service.url = "notification-service.html";
  service.title = "QiroDesk Notification Service";
  // A one-by-one window that is neither visible nor focusable: it exists to run its page.
  service.width = 1;
  service.height = 1;
  service.resizable = false;
  service.focus = false;
  service.focusable = false;
  service.visible = false;
  service.decorations = false;
  service.skip_taskbar = true;
  service.drag_drop_enabled = false;
  // Its page keeps the notification streams alive while hidden.
  service.background_throttling = BackgroundThrottling::Disabled;
  // The order matters: the record keeps windows in creation order, and main comes first.
  return {main, service};
}

}  // namespace

// Returns a pointer into windows, valid only while the record lives and the vector is unchanged.
// An unknown label gives nullptr.
const WindowConfig* GeneratedContext::window(std::string_view label) const {
  for (const auto& w : windows)
    if (w.label == label) return &w;
  return nullptr;
}

void fail_start_up(std::string_view message) {
  // A string_view need not end in a zero, so the length is passed as the precision.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  // Skips destructors and exit handlers and may leave buffered output unwritten, hence the flush
  // before it.
  std::_Exit(101);
}

GeneratedContext build_generated_context(const EmbeddedAssets& assets) {
  GeneratedContext context;
  context.identity = {"QiroDesk", "0.2.44", "com.qiro.desk"};
  auto version = base::parse_semantic_version(context.identity.version);
  // Does not return, so version holds a value when it is dereferenced below.
  if (!version) fail_start_up("the application version is not a semantic version");
  context.package = {"QiroDesk", *version, "Qiro", "QiroDesk desktop client", "qiro-desk"};
  context.build = {"http://localhost:5151",
                   "../dist",
                   {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                    "icons/icon.ico"}};
  context.windows = build_windows();
  context.content_security_policy = kContentSecurityPolicy;
  context.updater = {{}, shell_build_settings().update_pubkey, "quiet"};
  context.manifests = build_permission_manifests();
  // Reads context.manifests, so the manifests have to be built first.
  auto resolved = resolve_permissions(context.manifests, build_capabilities());
  if (!resolved) fail_start_up("the window permissions could not be resolved");
  context.permissions = std::move(*resolved);
  // Only the address is kept: the assets must outlive the record.
  context.assets = &assets;
  context.default_window_icon = default_window_icon_png();
  if (context.default_window_icon.empty()) fail_start_up("the default window icon is missing");
  return context;
}

}  // namespace qiro::config

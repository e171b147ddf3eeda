#pragma once
// The application's configuration record: built once at start-up, immutable afterwards, read
// from any thread without locking.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base_semver.h"
#include "config_assets.h"
#include "config_permissions.h"

namespace qiro::config {

struct AppIdentity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

struct PackageInfo {
  std::string name;
  base::SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct BuildSettings {
  std::string dev_url;
  std::string frontend_dist;
  std::vector<std::string> icons;
};

enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class ScrollBarStyle { Default, FluentOverlay };

// Every window setting; members not named in a definition keep these defaults (off or unset).
struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height, x, y;
  bool create = true;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool focusable = true;
  bool visible = true;
  bool decorations = true;
  bool skip_taskbar = false;
  bool shadow = true;
  bool drag_drop_enabled = true;
  std::optional<BackgroundThrottling> background_throttling;
  bool allow_link_preview = true;
  bool general_autofill_enabled = true;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  bool javascript_disabled = false;
  bool input_accessory_view_disabled = false;
  std::optional<bool> devtools;
  std::optional<std::string> theme, background_color, user_agent, additional_browser_args, window_classname,
      tabbing_identifier, parent, proxy_url, data_directory, data_store_identifier, activity_name, scene_name;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // empty: the shell has its own update address
  std::string pubkey;                  // build setting
  std::string windows_install_mode;    // "quiet"
};

struct GeneratedContext {
  AppIdentity identity;
  PackageInfo package;
  BuildSettings build;
  std::vector<WindowConfig> windows;  // in creation order
  std::string content_security_policy;
  UpdaterSettings updater;
  std::map<std::string, PermissionManifest> manifests;
  ResolvedPermissions permissions;
  const EmbeddedAssets* assets = nullptr;
  std::span<const unsigned char> default_window_icon;  // PNG

  [[nodiscard]] const WindowConfig* window(std::string_view label) const;
};

// Build-time settings of the shell (CMake cache variables).
struct ShellBuildSettings {
  std::string update_endpoint;
  std::string update_pubkey;
};
[[nodiscard]] const ShellBuildSettings& shell_build_settings();

// Values that cannot be built end the process: one line on standard error, exit code 101.
[[nodiscard]] GeneratedContext build_generated_context(const EmbeddedAssets& assets);

[[nodiscard]] std::span<const unsigned char> default_window_icon_png();

[[noreturn]] void fail_start_up(std::string_view message);

}  // namespace qiro::config

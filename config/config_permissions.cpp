/*
 * Turns the framework's command lists into permission manifests, expands each window's
 * capabilities through them, and decides at run time whether a window may call a command.
 * build_permission_manifests and build_capabilities supply the two inputs of resolve_permissions,
 * whose table decide_framework_command then reads. Permission identifiers use dashes
 * ("allow-set-size") while commands and wire names keep underscores ("set_size"); expand crosses
 * from one to the other. An unknown name anywhere makes the whole resolution fail, so a typing
 * error can't silently drop a grant.
 */
#include "config_permissions.h"

#include <algorithm>
#include <set>

#include "config_window_labels.h"

namespace qiro::config {
namespace {

// Compact source of one manifest, from which the allow and deny permissions are generated.
struct ManifestSpec {
  const char* name;
  std::vector<std::string> commands;
  std::vector<std::string> default_members;  // command names, or qualified set names
  // True: default_members are this manifest's own commands and each gets the "allow-" form. False:
  // they are qualified names and stay as written, as for "core".
  bool defaults_are_commands;
};

// Also the default set of core:window, so a name added here reaches each window that holds
// "core:default". Both lists are filled during static initialisation; don't build manifests from
// another file's static initialiser, which may run earlier.
const std::vector<std::string> kWindowReadOnlyQueries = {
    "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
    "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
    "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title",
    "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position",
    "theme", "is_always_on_top", "activity_name", "scene_identifier", "internal_toggle_maximize"};

// Known to the manifest but outside its default set: a capability has to name each of these
// itself.
const std::vector<std::string> kWindowActions = {
    "center", "close", "create", "destroy", "hide", "maximize", "minimize", "request_user_attention",
    "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count",
    "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon",
    "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects", "set_enabled",
    "set_focus", "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size",
    "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position",
    "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size",
    "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
    "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "toggle_maximize",
    "unmaximize", "unminimize"};

// Takes the first list by value, so the shared constant passed in stays unchanged.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A command missing from its list here has no permission, and a capability that names it makes
// resolve_permissions fail. Lists used as both commands and defaults are named first, so the two
// can't drift apart.
std::vector<ManifestSpec> manifest_specs() {
  const std::vector<std::string> menu = {
      "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
      "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled",
      "set_accelerator", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp", "is_checked",
      "set_checked", "set_icon"};
  const std::vector<std::string> path = {"resolve_directory", "resolve", "normalize", "join",
                                         "dirname", "extname", "basename", "is_absolute"};
  const std::vector<std::string> tray = {
      "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
      "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template", "set_show_menu_on_left_click"};
  const std::vector<std::string> image = {"new", "from_bytes", "from_path", "rgba", "size"};
  const std::vector<std::string> event = {"emit", "emit_to", "listen", "unlisten"};
  const std::vector<std::string> notification = {
      "is_permission_granted", "request_permission", "notify", "register_action_types", "register_listener",
      "cancel", "get_pending", "remove_active", "get_active", "check_permissions", "show", "batch",
      "list_channels", "delete_channel", "create_channel", "permission_state"};
  const std::vector<std::string> updater = {"check", "download", "install", "download_and_install"};
  // "core" has no commands of its own; it only bundles the default sets of the core modules.
  // "opener" starts with no defaults because build_permission_manifests sets them afterwards.
  return {
      {"autostart", {"enable", "disable", "is_enabled"}, {"enable", "disable", "is_enabled"}, true},
      {"core",
       {},
       {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
        "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
        "core:tray:default"},
       false},
      {"core:app",
       {"app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
        "identifier", "name", "register_listener", "remove_data_store", "remove_listener", "set_app_theme",
        "set_dock_visibility", "supports_multiple_windows", "version", "framework_version"},
       {"version", "name", "framework_version", "identifier", "bundle_type", "register_listener",
        "remove_listener", "supports_multiple_windows"},
       true},
      {"core:event", event, event, true},
      {"core:image", image, image, true},
      {"core:menu", menu, menu, true},
      {"core:path", path, path, true},
      {"core:resources", {"close"}, {"close"}, true},
      {"core:tray", tray, tray, true},
      {"core:webview",
       {"create_webview", "create_webview_window", "get_all_webviews", "webview_position", "webview_size",
        "internal_toggle_devtools", "webview_close", "webview_hide", "webview_show", "set_webview_size",
        "set_webview_position", "set_webview_focus", "set_webview_zoom", "set_webview_auto_resize",
        "set_webview_background_color", "clear_all_browsing_data", "print", "reparent"},
       {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"},
       true},
      {"core:window", concat(kWindowReadOnlyQueries, kWindowActions), kWindowReadOnlyQueries, true},
      {"notification", notification, notification, true},
      {"opener", {"open_url", "open_path", "reveal_item_in_dir"}, {}, true},
      {"updater", updater, updater, true},
  };
}

// "set_badge_count" becomes "set-badge-count".
std::string dashed(std::string command) {
  std::replace(command.begin(), command.end(), '_', '-');
  return command;
}

// "core:window:allow-show" -> {"core:window", "allow-show"}; "opener:default" -> {"opener", "default"}.
std::pair<std::string, std::string> split_qualified(const std::string& qualified) {
  // Splits at the last colon because manifest names can contain one themselves. Without a colon,
  // npos + 1 wraps to 0 and both halves are the whole text.
  auto colon = qualified.rfind(':');
  return {qualified.substr(0, colon), qualified.substr(colon + 1)};
}

// "core:window" gives "window" and "opener" stays as it is. So does "core", which lacks the colon.
std::string module_of(std::string_view manifest) {
  constexpr std::string_view core = "core:";
  return std::string(manifest.substr(0, core.size()) == core ? manifest.substr(core.size()) : manifest);
}

// What one capability adds up to. The sets absorb commands reached by more than one route; the
// scopes are keyed by module, not by manifest name.
struct Expansion {
  std::set<std::string> allowed, denied;
  std::map<std::string, UrlScope> scopes;
};

// Follows an identifier down to single permissions and adds their commands and scopes to out.
// "core:default" leads to "core:event:default", then to "allow-emit", and ends as
// "plugin:event|emit" in out.allowed. On false, out may be partly filled and must be dropped.
bool expand(const std::map<std::string, PermissionManifest>& manifests, const std::string& manifest_name,
            const std::string& identifier, Expansion& out, int depth = 0) {
  auto manifest = manifests.find(manifest_name);
  // The depth limit turns a set that contains itself into a failure instead of endless recursion.
  // "core:default" needs only depth 2.
  if (manifest == manifests.end() || depth > 8) return false;
  const auto& m = manifest->second;
  // The default set is matched before single permissions; it is the only set a manifest has.
  if (identifier == m.default_set.identifier) {
    for (const auto& member : m.default_set.members) {
      // A member without a colon belongs to the manifest being expanded; one with a colon names
      // its own.
      auto [owner, id] = member.find(':') == std::string::npos ? std::pair{manifest_name, member}
                                                                : split_qualified(member);
      if (!expand(manifests, owner, id, out, depth + 1)) return false;
    }
    return true;
  }
  auto permission = m.permissions.find(identifier);
  if (permission == m.permissions.end()) return false;
  for (const auto& c : permission->second.allow_commands) out.allowed.insert(wire_name(manifest_name, c));
  // Denials are only collected here. They take effect in resolve_permissions once the whole
  // capability is expanded, so the order of its permissions doesn't matter.
  for (const auto& c : permission->second.deny_commands) out.denied.insert(wire_name(manifest_name, c));
  if (const auto& scope = permission->second.scope) {
    // The key has to be spelled like the module part of a wire name, because
    // decide_framework_command cuts it out of there.
    auto& merged = out.scopes[module_of(manifest_name)];
    merged.allow.insert(merged.allow.end(), scope->allow.begin(), scope->allow.end());
    merged.deny.insert(merged.deny.end(), scope->deny.begin(), scope->deny.end());
  }
  return true;
}

}  // namespace

// wire_name("core:window", "set_size") gives "plugin:window|set_size". These strings are the keys
// of the grant table, so callers must ask with exactly this spelling.
std::string wire_name(std::string_view manifest, std::string_view command) {
  return "plugin:" + module_of(manifest) + "|" + std::string(command);
}

std::map<std::string, PermissionManifest> build_permission_manifests() {
  std::map<std::string, PermissionManifest> manifests;
  for (const auto& spec : manifest_specs()) {
    PermissionManifest m{spec.name, spec.commands, {}, {"default", {}}};
    // Each command yields two permissions, for example "allow-emit" and "deny-emit". The
    // identifier is dashed while the command inside keeps its underscores.
    for (const auto& command : spec.commands) {
      std::string name = dashed(command);
      m.permissions.emplace("allow-" + name, Permission{"allow-" + name, {command}, {}, std::nullopt});
      m.permissions.emplace("deny-" + name, Permission{"deny-" + name, {}, {command}, std::nullopt});
    }
    // For core:event, "emit" becomes the local member "allow-emit"; for core, "core:path:default"
    // is kept and points to another manifest.
    for (const auto& member : spec.default_members)
      m.default_set.members.push_back(spec.defaults_are_commands ? "allow-" + dashed(member) : member);
    manifests.emplace(spec.name, std::move(m));
  }
  // Has to follow the loop: at throws if the opener manifest doesn't exist yet.
  auto& opener = manifests.at("opener");
  // Carries link patterns but no command, so it grants nothing by itself. It limits the links of
  // opener commands granted elsewhere.
  opener.permissions.emplace(
      "allow-default-urls",
      Permission{"allow-default-urls", {}, {}, UrlScope{{"mailto:*", "tel:*", "http://*", "https://*"}, {}}});
  // open_path is left out, so "opener:default" doesn't grant it. allow-default-urls has to stay in
  // the set, or the opener module would have no scope and its links would go unchecked.
  opener.default_set.members = {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"};
  return manifests;
}

std::vector<Capability> build_capabilities() {
  // window("set_size") gives "core:window:allow-set-size".
  auto window = [](const char* command) { return "core:window:allow-" + dashed(command); };
  const std::string main(kMainWindowLabel), call_pip(kCallPipWindowLabel), toast(kToastWindowLabel),
      service(kNotificationServiceWindowLabel);
  // Each row holds an identifier, the calling windows, the permissions and, optionally, the
  // targets. Left out, targets is empty and means any window. Targets apply to the whole row, so a
  // command that may touch only one window needs a row of its own, like the last two.
  return {
      {"main-window",
       {main},
       {"core:default", "autostart:default", "notification:default", "opener:default", "updater:default",
        window("set_badge_count"), window("set_overlay_icon"), window("start_dragging"), window("set_focus"),
        window("unminimize"), window("show"), window("hide"), window("set_always_on_top"),
        window("set_position"), window("set_size"), "core:webview:allow-create-webview-window"}},
      {"main-window-state",
       {main},
       {window("is_focused"), window("is_minimized"), window("is_visible"), window("current_monitor"),
        window("scale_factor")}},
      // The call's pop-out window only places, shows and hides itself, moves when dragged, and
      // tells the main page it is ready: the call's media and state stay in the main page.
      {"call-pip-window",
       {call_pip},
       {"core:event:allow-emit", window("current_monitor"), window("outer_size"), window("set_position"),
        window("show"), window("hide"), window("set_always_on_top"), window("start_dragging")}},
      {"toast-window",
       {toast},
       {"core:event:default", window("show"), window("hide"), window("set_always_on_top"),
        window("set_position"), window("set_size"), window("current_monitor"), window("scale_factor")}},
      {"notification-service",
       {service},
       {"core:event:default", window("show"), window("get_all_windows"), window("set_focus"),
        window("unminimize"), "core:webview:allow-create-webview-window", "notification:default"}},
      // The toast presenter closes and re-creates the toast window, and no other: destroying
      // main would skip its hide-on-close rule.
      {"notification-service-toast",
       {service},
       {window("close"), window("destroy")},
       {toast}},
      // The main page makes the call's pop-out window afresh when it never saw its page start.
      {"main-window-call-pip", {main}, {window("destroy")}, {call_pip}},
  };
}

// Builds the grant table in one pass over the capabilities. One unknown permission or uncompilable
// label gives up the whole table, and build_generated_context then ends the process.
std::optional<ResolvedPermissions> resolve_permissions(const std::map<std::string, PermissionManifest>& manifests,
                                                       const std::vector<Capability>& capabilities) {
  ResolvedPermissions resolved;
  for (const auto& capability : capabilities) {
    // Fresh for each capability, so a denial in one does not cancel a command that another allows.
    Expansion expansion;
    for (const auto& qualified : capability.permissions) {
      auto [manifest, identifier] = split_qualified(qualified);
      if (!expand(manifests, manifest, identifier, expansion)) return std::nullopt;
    }
    // One grant per capability, copied to each of its commands. A command may collect several:
    // "plugin:window|destroy" gets one from the toast row and one from the call window's row.
    Grant grant;
    // Runs the same loop over callers and targets; the pairs hold pointers, so the patterns land
    // directly in grant.
    for (const auto& [labels, patterns] : {std::pair{&capability.windows, &grant.windows},
                                           std::pair{&capability.targets, &grant.targets}}) {
      for (const auto& label : *labels) {
        // Labels are compiled as glob patterns, so a wildcard in a label would cover more than one
        // window.
        auto pattern = base::GlobPattern::compile(label);
        if (!pattern) return std::nullopt;
        patterns->push_back(std::move(*pattern));
      }
    }
    // A denial beats an allowance within the same capability, whichever was listed first.
    for (const auto& command : expansion.allowed)
      if (!expansion.denied.contains(command)) resolved.commands[command].push_back(grant);
    // Scopes are pooled by module across capabilities and not tied to a window: a pattern added by
    // one capability counts for each window that may call that module.
    for (auto& [module, scope] : expansion.scopes) {
      auto& merged = resolved.global_scopes[module];
      merged.allow.insert(merged.allow.end(), scope.allow.begin(), scope.allow.end());
      merged.deny.insert(merged.deny.end(), scope.deny.begin(), scope.deny.end());
    }
  }
  // Drops repeated patterns and keeps the first of each in its place. Two capabilities with
  // "opener:default" would otherwise give eight allow patterns instead of four.
  for (auto& [module, scope] : resolved.global_scopes) {
    for (auto* list : {&scope.allow, &scope.deny}) {
      std::vector<std::string> unique;
      for (auto& p : *list)
        if (std::find(unique.begin(), unique.end(), p) == unique.end()) unique.push_back(p);
      *list = std::move(unique);
    }
  }
  return resolved;
}

// A deny match wins over an allow match. An empty allow list refuses each link, since any_of over
// nothing is false.
bool scope_allows(const UrlScope& scope, std::string_view link) {
  auto matches = [link](const std::string& pattern) {
    auto glob = base::GlobPattern::compile(pattern);
    // A pattern that doesn't compile matches nothing.
    return glob && glob->matches(link);
  };
  if (std::any_of(scope.deny.begin(), scope.deny.end(), matches)) return false;
  return std::any_of(scope.allow.begin(), scope.allow.end(), matches);
}

// Checks the grant first and the link second, so OutsideScope is returned only to a window that
// holds the command.
CommandDecision decide_framework_command(const ResolvedPermissions& resolved, std::string_view wire,
                                         std::string_view window_label, std::optional<std::string_view> link,
                                         std::optional<std::string_view> target) {
  // The map has no transparent comparison, so the view is copied into a string for the lookup.
  auto entry = resolved.commands.find(std::string(wire));
  if (entry == resolved.commands.end()) return CommandDecision::NotGranted;
  auto any_matches = [](const std::vector<base::GlobPattern>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const base::GlobPattern& p) { return p.matches(label); });
  };
  // Caller and target have to match within the same grant. For "plugin:window|destroy", main's
  // grant names the call window and the service's names the toast; neither caller can borrow the
  // other's target.
  bool granted = std::any_of(entry->second.begin(), entry->second.end(), [&](const Grant& grant) {
    if (!any_matches(grant.windows, window_label)) return false;
    // Without a target the command is taken to act on the calling window, so a grant with targets
    // tests the caller's own label against them.
    return grant.targets.empty() || any_matches(grant.targets, target.value_or(window_label));
  });
  if (!granted) return CommandDecision::NotGranted;
  constexpr std::string_view prefix = "plugin:";
  // In "plugin:opener|open_url" the bar is at index 13 and the prefix has 7 characters, which
  // leaves the 6 of "opener". The prefix contains no bar, so the subtraction can't wrap.
  auto bar = wire.find('|');
  if (wire.substr(0, prefix.size()) == prefix && bar != std::string_view::npos) {
    auto scope = resolved.global_scopes.find(std::string(wire.substr(prefix.size(), bar - prefix.size())));
    // The scope is consulted only if the module has one and the caller passed a link. Callers must
    // hand over the link of a command that opens one, or the decision rests on the grant alone.
    if (scope != resolved.global_scopes.end() && link && !scope_allows(scope->second, *link))
      return CommandDecision::OutsideScope;
  }
  return CommandDecision::Allowed;
}

}  // namespace qiro::config

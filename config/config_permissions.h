#pragma once
// Permission manifests of the framework commands, the capabilities of this build and their
// resolution into one grant table keyed by wire name ("plugin:window|set_size").

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base_glob.h"

namespace qiro::config {

struct UrlScope {
  std::vector<std::string> allow;  // glob patterns over the whole link
  std::vector<std::string> deny;
};

struct Permission {
  std::string identifier;  // "allow-set-size"
  std::vector<std::string> allow_commands;
  std::vector<std::string> deny_commands;
  std::optional<UrlScope> scope;
};

struct PermissionSet {
  std::string identifier;             // "default"
  std::vector<std::string> members;   // local ("allow-show") or qualified ("core:event:default")
};

struct PermissionManifest {
  std::string name;  // "core:window", "opener"
  std::vector<std::string> commands;
  std::map<std::string, Permission> permissions;
  PermissionSet default_set;
};

enum class ExecutionContext { Local, Remote };

struct Grant {
  std::vector<base::GlobPattern> windows;
  // The windows a window command of this grant may act on; empty: any window.
  std::vector<base::GlobPattern> targets;
  std::vector<base::GlobPattern> webviews;
  ExecutionContext context = ExecutionContext::Local;
  std::optional<UrlScope> scope;  // command-specific; none in this build
};

// One capability: the windows it covers and the permissions it gives them.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> permissions;  // qualified: "core:window:allow-show", "notification:default"
  std::vector<std::string> targets;      // labels its window commands may act on; empty: any
};

struct ResolvedPermissions {
  std::map<std::string, std::vector<Grant>> commands;  // by wire name
  std::map<std::string, UrlScope> global_scopes;       // by module: "opener"
};

[[nodiscard]] std::map<std::string, PermissionManifest> build_permission_manifests();
[[nodiscard]] std::vector<Capability> build_capabilities();

// nullopt when a permission is unknown or a window label does not compile into a pattern.
[[nodiscard]] std::optional<ResolvedPermissions> resolve_permissions(
    const std::map<std::string, PermissionManifest>& manifests, const std::vector<Capability>& capabilities);

[[nodiscard]] std::string wire_name(std::string_view manifest, std::string_view command);

enum class CommandDecision { Allowed, NotGranted, OutsideScope };

// The link is checked against the module's global scope for commands of modules that have one;
// the target (the window a window command acts on) against the grant's targets.
[[nodiscard]] CommandDecision decide_framework_command(const ResolvedPermissions& resolved,
                                                       std::string_view wire_name, std::string_view window_label,
                                                       std::optional<std::string_view> link = std::nullopt,
                                                       std::optional<std::string_view> target = std::nullopt);

[[nodiscard]] bool scope_allows(const UrlScope& scope, std::string_view link);

}  // namespace qiro::config

/*
 * Checks the permission table behind the shell's windows, from its source data to the decisions
 * taken with it. Manifests name the permissions that exist, capabilities say which windows receive
 * them, and resolve_permissions joins the two into a map from command to grants, plus global
 * scopes. Some tests ask decide_framework_command about a command, caller, link and target; others
 * count and compare entries of the table and the manifests. Tests of the real table share one copy
 * through resolved(), while the resolver's own tests feed it small capabilities written in place.
 */
#include "config_permissions.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string_view>

namespace qiro::config {
namespace {

// Builds the table on the first call and hands the same const object to later callers, so no test
// leaves a change behind for the next. The static holds the table itself, so the reference
// outlives the temporary result.
const ResolvedPermissions& resolved() {
  static const ResolvedPermissions table = *resolve_permissions(build_permission_manifests(), build_capabilities());
  return table;
}

// Gives EXPECT_STREQ words to print on a failure instead of enum numbers. The "?" after the switch
// answers for a value outside the named ones.
const char* to_string(CommandDecision d) {
  switch (d) {
    case CommandDecision::Allowed: return "allowed";
    case CommandDecision::NotGranted: return "not granted";
    case CommandDecision::OutsideScope: return "outside scope";
  }
  return "?";
}

// Asks with command and label alone. A call without a target means the caller itself, which is why
// main is refused destroy here although it holds a grant for it: that grant reaches qiro-call-pip,
// not main.
TEST(GrantDecisionTest, DecidesByWindowLabel) {
  using D = CommandDecision;
  // Besides real windows the rows try an unknown label, an empty one and "main*", which shows that
  // a star in the caller's label is not read as a pattern. The last two rows try an unknown plugin
  // and a command without the plugin prefix.
  struct Case {
    const char* command;
    const char* label;
    D expected;
  } cases[] = {
      {"plugin:window|close", "main", D::NotGranted},
      {"plugin:window|close", "qiro-toast", D::NotGranted},
      {"plugin:window|close", "qiro-call-pip", D::NotGranted},
      {"plugin:window|destroy", "main", D::NotGranted},
      {"plugin:window|destroy", "qiro-toast", D::NotGranted},
      {"plugin:window|destroy", "qiro-call-pip", D::NotGranted},
      {"plugin:window|set_size", "notification-service", D::NotGranted},
      {"plugin:window|set_size", "qiro-toast", D::Allowed},
      {"plugin:window|set_size", "main", D::Allowed},
      {"plugin:window|get_all_windows", "qiro-toast", D::NotGranted},
      {"plugin:window|get_all_windows", "notification-service", D::Allowed},
      {"plugin:window|get_all_windows", "main", D::Allowed},
      {"plugin:opener|open_url", "qiro-toast", D::NotGranted},
      {"plugin:opener|open_url", "notification-service", D::NotGranted},
      {"plugin:opener|reveal_item_in_dir", "main", D::Allowed},
      {"plugin:opener|open_path", "main", D::NotGranted},
      {"plugin:webview|create_webview_window", "notification-service", D::Allowed},
      {"plugin:webview|create_webview_window", "qiro-toast", D::NotGranted},
      {"plugin:notification|notify", "notification-service", D::Allowed},
      {"plugin:notification|notify", "qiro-toast", D::NotGranted},
      {"plugin:autostart|enable", "main", D::Allowed},
      {"plugin:autostart|enable", "notification-service", D::NotGranted},
      {"plugin:updater|check", "main", D::Allowed},
      {"plugin:updater|check", "qiro-call-pip", D::NotGranted},
      {"plugin:event|emit_to", "qiro-toast", D::Allowed},
      {"plugin:window|set_badge_count", "notification-service", D::NotGranted},
      {"plugin:window|set_badge_count", "main", D::Allowed},
      {"plugin:window|maximize", "main", D::NotGranted},
      {"plugin:window|show", "some-other-window", D::NotGranted},
      {"plugin:window|show", "", D::NotGranted},
      {"plugin:window|show", "main*", D::NotGranted},
      {"plugin:nope|show", "main", D::NotGranted},
      {"save_download", "main", D::NotGranted},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(to_string(decide_framework_command(resolved(), c.command, c.label)), to_string(c.expected))
        << c.command << " from " << c.label;
}

// The service window may close and destroy the toast window, and the main window may destroy the
// call's pop-out window, and no other window.
TEST(GrantDecisionTest, WindowsDestroyOnlyTheWindowsNamedForThem) {
  using D = CommandDecision;
  // The target is the window acted on. "qiro-toast*" must be refused because wildcards belong to
  // the grant's side; as a target it is just a label that differs from qiro-toast.
  struct Case {
    const char* command;
    const char* caller;
    std::optional<std::string_view> target;
    D expected;
  } cases[] = {
      {"plugin:window|close", "notification-service", "qiro-toast", D::Allowed},
      {"plugin:window|destroy", "notification-service", "qiro-toast", D::Allowed},
      {"plugin:window|close", "notification-service", "main", D::NotGranted},
      {"plugin:window|destroy", "notification-service", "main", D::NotGranted},
      {"plugin:window|destroy", "notification-service", "qiro-call-pip", D::NotGranted},
      {"plugin:window|destroy", "notification-service", std::nullopt, D::NotGranted},  // itself
      {"plugin:window|destroy", "notification-service", "qiro-toast*", D::NotGranted},
      {"plugin:window|destroy", "main", "qiro-toast", D::NotGranted},
      {"plugin:window|destroy", "qiro-toast", "qiro-toast", D::NotGranted},
      {"plugin:window|destroy", "main", "qiro-call-pip", D::Allowed},
      {"plugin:window|close", "main", "qiro-call-pip", D::NotGranted},
      {"plugin:window|destroy", "main", std::nullopt, D::NotGranted},  // itself
      {"plugin:window|destroy", "main", "notification-service", D::NotGranted},
      {"plugin:window|destroy", "qiro-call-pip", "qiro-call-pip", D::NotGranted},
      // Grants without targets act on any window.
      {"plugin:window|show", "notification-service", "main", D::Allowed},
      {"plugin:window|set_size", "main", "qiro-call-pip", D::Allowed},
  };
  // The fourth argument is the link, which these window commands do not have; nullopt fills its
  // place to reach the target behind it.
  for (const auto& c : cases)
    EXPECT_STREQ(to_string(decide_framework_command(resolved(), c.command, c.caller, std::nullopt, c.target)),
                 to_string(c.expected))
        << c.command << " from " << c.caller << " on " << c.target.value_or("<caller>");
}

// The call's pop-out window gets what its page uses and nothing of the main window's rights.
TEST(GrantDecisionTest, TheCallWindowGetsOnlyWhatItsPageUses) {
  using D = CommandDecision;
  // This list is complete: GrantsEveryWindowItsCommandCount expects eight commands for the call
  // window, so a new grant must be added in both places. Checking main as well shows that the call
  // window holds no right that main lacks.
  for (const char* allowed : {"plugin:event|emit", "plugin:window|current_monitor", "plugin:window|outer_size",
                              "plugin:window|set_position", "plugin:window|show", "plugin:window|hide",
                              "plugin:window|set_always_on_top", "plugin:window|start_dragging"}) {
    EXPECT_EQ(decide_framework_command(resolved(), allowed, "qiro-call-pip"), D::Allowed) << allowed;
    EXPECT_EQ(decide_framework_command(resolved(), allowed, "main"), D::Allowed) << allowed;
  }
  for (const char* refused :
       {"plugin:event|emit_to", "plugin:event|listen", "plugin:window|get_all_windows", "plugin:window|set_focus",
        "plugin:window|set_size", "plugin:window|is_focused", "plugin:window|set_badge_count",
        "plugin:webview|create_webview_window", "plugin:opener|open_url", "plugin:autostart|enable",
        "plugin:notification|notify", "plugin:updater|install"}) {
    // The link lies inside the opener's global scope, so open_url can be refused here just for the
    // missing grant and not for the link.
    EXPECT_EQ(decide_framework_command(resolved(), refused, "qiro-call-pip", "https://example.com/"), D::NotGranted)
        << refused;
  }
}

TEST(GrantDecisionTest, OpenerLinksStayInsideTheGlobalScope) {
  using D = CommandDecision;
  struct Case {
    const char* link;
    D expected;
  } cases[] = {
      {"mailto:someone@example.com", D::Allowed},
      {"tel:+98211234567", D::Allowed},
      {"http://example.com/", D::Allowed},
      {"https://example.com/a?b#c", D::Allowed},
      {"file:///etc/passwd", D::OutsideScope},
      {"javascript:alert(1)", D::OutsideScope},
      {"https:example.com", D::OutsideScope},
      {"ftp://example.com/", D::OutsideScope},
      {"", D::OutsideScope},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(to_string(decide_framework_command(resolved(), "plugin:opener|open_url", "main", c.link)),
                 to_string(c.expected))
        << c.link;
  // A link inside the scope does not make up for a missing grant: the answer is NotGranted, where
  // main with a bad link gets OutsideScope.
  EXPECT_EQ(decide_framework_command(resolved(), "plugin:opener|open_url", "qiro-toast", "https://example.com/"),
            D::NotGranted);
}

// Gathers the labels of a command's grants in a set first, so a command counts once per window
// however many grants it has there: is_focused has two for main and adds one to main's count.
TEST(ResolvedPermissionsTest, GrantsEveryWindowItsCommandCount) {
  std::map<std::string, int> per_label;
  for (const auto& [command, grants] : resolved().commands) {
    std::set<std::string> labels;
    for (const auto& grant : grants)
      for (const auto& pattern : grant.windows) labels.insert(pattern.text());
    for (const auto& label : labels) ++per_label[label];
  }
  EXPECT_EQ(per_label["main"], 129);  // 128 and the call window's destroy
  EXPECT_EQ(per_label["qiro-call-pip"], 8);
  EXPECT_EQ(per_label["qiro-toast"], 11);
  EXPECT_EQ(per_label["notification-service"], 27);  // 25 and the toast window's close and destroy
  // Every close and destroy names the one window it may reach.
  std::set<std::string> scoped;
  for (const char* command : {"plugin:window|close", "plugin:window|destroy"}) {
    for (const auto& grant : resolved().commands.at(command)) {
      // Ends the test before windows[0] or targets[0] could index an empty list.
      ASSERT_EQ(grant.windows.size(), 1u) << command;
      ASSERT_EQ(grant.targets.size(), 1u) << command;
      scoped.insert(std::string(command) + " " + grant.windows[0].text() + " -> " + grant.targets[0].text());
    }
  }
  EXPECT_EQ(scoped, (std::set<std::string>{"plugin:window|close notification-service -> qiro-toast",
                                           "plugin:window|destroy notification-service -> qiro-toast",
                                           "plugin:window|destroy main -> qiro-call-pip"}));
  // main holds 129 of the 130 commands; the one it lacks is plugin:window|close, whose sole grant
  // above belongs to notification-service.
  EXPECT_EQ(resolved().commands.size(), 130u);
}

TEST(ResolvedPermissionsTest, GroupsGrantsByCapability) {
  const auto& commands = resolved().commands;
  for (const char* doubled : {"plugin:window|is_focused", "plugin:window|is_minimized", "plugin:window|is_visible",
                              "plugin:window|current_monitor", "plugin:window|scale_factor"}) {
    const auto& grants = commands.at(doubled);
    // Counts grants whose sole window is main. Two are expected because the resolver keeps them as
    // separate entries, so code that reads the table cannot take the first grant for a window as
    // its last.
    std::size_t for_main = 0;
    for (const auto& g : grants)
      if (g.windows.size() == 1 && g.windows[0].text() == "main") ++for_main;
    EXPECT_EQ(for_main, 2u) << doubled;
  }
  // main has one grant and the toast window one of its own.
  ASSERT_EQ(commands.at("plugin:window|set_size").size(), 2u);
  // main's, the toast window's, the service window's and the call window's.
  ASSERT_EQ(commands.at("plugin:window|show").size(), 4u);
  for (const auto& [command, grants] : commands)
    for (const auto& g : grants) {
      // No grant carries a scope of its own, so the limits on opener links come from the global
      // scope.
      EXPECT_EQ(g.context, ExecutionContext::Local);
      EXPECT_TRUE(g.webviews.empty());
      EXPECT_FALSE(g.scope);
    }
}

TEST(ResolvedPermissionsTest, OpenerGlobalScopeIsTheFourDefaultLinkKinds) {
  const auto& scope = resolved().global_scopes.at("opener");
  EXPECT_EQ(scope.allow, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE(scope.deny.empty());
  EXPECT_EQ(resolved().global_scopes.size(), 1u);
}

TEST(PermissionManifestsTest, HoldAnAllowAndADenyPerCommand) {
  auto manifests = build_permission_manifests();
  EXPECT_EQ(manifests.size(), 14u);
  std::size_t permissions = 0;
  for (const auto& [name, m] : manifests) {
    permissions += m.permissions.size();
    for (const auto& command : m.commands) {
      // Commands are spelled with underscores and permissions with dashes: set_size is looked up
      // as allow-set-size and deny-set-size.
      std::string dashed = command;
      std::replace(dashed.begin(), dashed.end(), '_', '-');
      EXPECT_TRUE(m.permissions.contains("allow-" + dashed)) << name << " " << command;
      EXPECT_TRUE(m.permissions.contains("deny-" + dashed)) << name << " " << command;
    }
    EXPECT_EQ(m.default_set.identifier, "default");
  }
  // 379 is odd while allow and deny pairs add up to an even number, so the manifests hold at least
  // one permission outside those pairs.
  EXPECT_EQ(permissions, 379u);
  EXPECT_EQ(manifests.at("core:window").commands.size(), 78u);
  EXPECT_EQ(manifests.at("core:window").default_set.members.size(), 28u);
  EXPECT_EQ(manifests.at("core:app").commands.size(), 15u);
  EXPECT_EQ(manifests.at("core:webview").commands.size(), 18u);
  EXPECT_EQ(manifests.at("notification").commands.size(), 16u);
}

// One bad entry fails the whole resolution instead of being skipped. The first two calls name a
// permission and a manifest that do not exist; the third names a real permission, so the empty
// label alone causes the refusal.
TEST(ResolvePermissionsTest, RefusesUnknownPermissionsAndBadLabels) {
  auto manifests = build_permission_manifests();
  EXPECT_FALSE(resolve_permissions(manifests, {{"x", {"main"}, {"core:window:allow-fly"}}}));
  EXPECT_FALSE(resolve_permissions(manifests, {{"x", {"main"}, {"nowhere:default"}}}));
  EXPECT_FALSE(resolve_permissions(manifests, {{"x", {""}, {"core:window:allow-show"}}}));
}

TEST(ResolvePermissionsTest, DenyOutweighsAllow) {
  // The local name hides the resolved() function, so the checks below look at this small table. A
  // denied command loses its key in the map, while listen, which comes from the same default set,
  // stays.
  auto resolved = resolve_permissions(build_permission_manifests(),
                                      {{"x", {"main"}, {"core:event:default", "core:event:deny-emit"}}});
  ASSERT_TRUE(resolved);
  EXPECT_FALSE(resolved->commands.contains("plugin:event|emit"));
  EXPECT_TRUE(resolved->commands.contains("plugin:event|listen"));
}

}  // namespace
}  // namespace qiro::config

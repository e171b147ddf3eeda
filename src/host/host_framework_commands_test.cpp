/*
 * Drives run_framework_command with fake windows, opener, launch-at-login, badge and notifier, and
 * checks both the answer a page gets and what reached the fake behind it. A test calls a command
 * by wire name as some caller window, then compares the JSON value or the exact error text and
 * looks at the state the fake recorded. The grants come from testing::real_context(), so a change
 * to those permissions can change results here. The tests also pin the order in which a call is
 * judged: grant first, then whether the command exists, then its arguments, then the platform's
 * own failure.
 */
#include "host_framework_commands.h"

#include <gtest/gtest.h>

#include "host_test_support.h"

namespace qiro::lib {
namespace {

using Json = nlohmann::ordered_json;

// GoogleTest builds a new fixture for each test, so windows, listeners and recorded calls never
// carry over from one test to the next. Within a test they do add up, and several tests rely on
// that by comparing counts before and after a call.
class FrameworkCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each label goes to both the window system and the bus, because the context holds the two
    // separately. The windows are made directly on the fake, not through create_page_window, so
    // created_ starts empty. Adding a label here changes the list that the get_all_windows test
    // expects.
    for (const char* label : {"main", "notification-service", "qiro-toast"}) {
      ASSERT_TRUE(fakes_.windows.create_window(testing::page_spec(label)).ok());
      bus_.add_window(label, "key");
    }
  }

  // Without arguments the command gets an empty object, not nullptr. The two differ: an empty
  // object lets `label` default to the caller, while nullptr stands for raw bytes and is an
  // argument error. A test of the raw case must call run_framework_command itself.
  CommandOutcome call(std::string_view command, std::string_view caller, const Json& arguments = Json::object()) {
    return run_framework_command(context_, command, caller, &arguments);
  }
  // Checks for success before reading the error, so a call that unexpectedly succeeds shows up as
  // "(ok)" in the failed comparison.
  static std::string error_of(const CommandOutcome& outcome) { return outcome.ok() ? "(ok)" : outcome.error().text; }

  // Must stay declared before bus_ and context_: members are initialised in declaration order, and
  // both of those are built from parts of this one.
  testing::Fakes fakes_;
  EventBus bus_{fakes_.windows};
  std::vector<platform::WindowSpec> created_;
  // Aggregate initialisation, so the entries must follow the field order of FrameworkContext. The
  // context keeps references to the fakes and the bus, which is why a test can change a fake
  // between two calls and see the effect in the next one.
  FrameworkContext context_{testing::real_context().permissions,
                            fakes_.windows,
                            bus_,
                            fakes_.opener,
                            fakes_.launch_at_login,
                            fakes_.badge,
                            fakes_.notifier,
                            [this](platform::WindowSpec spec) {
                              // The spec is recorded before the window system is asked, so
                              // created_ also counts requests that were then refused, for example
                              // for a label in use.
                              created_.push_back(spec);
                              return fakes_.windows.create_window(spec);
                            }};
};

// Allowed rows check only that the answer is not the refusal; they may still end in another error.
// That matters because the rows share one set of windows, and an allowed close aimed at qiro-toast
// comes before later rows that name it. The callers qiro-call-pip and unknown-window have no
// window at all, which shows that a refusal does not depend on the caller existing.
TEST_F(FrameworkCommandsTest, TheGrantTableDecidesBeforeAnythingRuns) {
  const struct {
    const char* command;
    const char* caller;
    bool allowed;
  } cases[] = {
      {"plugin:window|close", "main", false},
      {"plugin:window|destroy", "qiro-call-pip", false},
      {"plugin:window|close", "notification-service", true},
      {"plugin:window|set_size", "notification-service", false},
      {"plugin:window|set_size", "qiro-toast", true},
      {"plugin:window|get_all_windows", "qiro-toast", false},
      {"plugin:window|get_all_windows", "notification-service", true},
      {"plugin:opener|open_url", "qiro-toast", false},
      {"plugin:opener|open_url", "notification-service", false},
      {"plugin:autostart|enable", "notification-service", false},
      {"plugin:window|set_badge_count", "notification-service", false},
      {"plugin:webview|create_webview_window", "qiro-toast", false},
      {"plugin:event|listen", "unknown-window", false},
      {"plugin:window|show", "qiro-toast", true},
  };
  // One argument object carries the keys for the different commands in the table, so a single call
  // shape fits each row.
  for (const auto& c : cases) {
    const auto outcome = call(c.command, c.caller, Json{{"label", "qiro-toast"}, {"width", 10}, {"height", 10},
                                                        {"url", "mailto:a@b.c"}, {"event", "e"}});
    const std::string refusal = std::string("command ") + c.command + " is not allowed for the window " + c.caller;
    if (c.allowed) {
      EXPECT_NE(error_of(outcome), refusal) << c.command << " " << c.caller;
    } else {
      EXPECT_EQ(error_of(outcome), refusal) << c.command << " " << c.caller;
      EXPECT_EQ(outcome.error().kind, CommandError::Denied);
    }
  }
  // A refused close reached no window.
  EXPECT_TRUE(fakes_.windows.has_window("main"));
}

// Here the grant depends on the target as well as on the command, so the `label` argument takes
// part in the permission decision.
TEST_F(FrameworkCommandsTest, TheServiceWindowMayCloseAndDestroyTheToastWindowOnly) {
  for (const char* command : {"plugin:window|close", "plugin:window|destroy"}) {
    // Another window, no label (which means the caller itself) and a label that is not a string.
    // The last one must give the refusal too, not "expected a string": for a grant limited to
    // certain labels, an unreadable label counts as no match.
    for (const Json& arguments : {Json{{"label", "main"}}, Json::object(), Json{{"label", 7}}}) {
      EXPECT_EQ(error_of(call(command, "notification-service", arguments)),
                std::string("command ") + command + " is not allowed for the window notification-service")
          << arguments.dump();
    }
  }
  EXPECT_TRUE(fakes_.windows.has_window("main"));
  EXPECT_TRUE(fakes_.windows.has_window("notification-service"));
  ASSERT_TRUE(call("plugin:window|destroy", "notification-service", Json{{"label", "qiro-toast"}}).ok());
  EXPECT_FALSE(fakes_.windows.has_window("qiro-toast"));
}

// Both "not available" answers come from callers that hold the grant. The same app|version call
// from qiro-toast gets the refusal instead, so a window without the grant does not learn whether
// the host implements a command.
TEST_F(FrameworkCommandsTest, AGrantedCommandWithoutImplementationAnswersAnError) {
  EXPECT_EQ(error_of(call("plugin:app|version", "main")), "command plugin:app|version is not available in this host");
  EXPECT_EQ(error_of(call("plugin:notification|cancel", "notification-service")),
            "command plugin:notification|cancel is not available in this host");
  // Not granted comes first.
  EXPECT_EQ(error_of(call("plugin:app|version", "qiro-toast")),
            "command plugin:app|version is not allowed for the window qiro-toast");
}

TEST_F(FrameworkCommandsTest, WindowCommandsActOnTheCallerOrTheNamedWindow) {
  // No label is given, so main hides itself. The later show names main from notification-service,
  // which covers the other way of choosing the target.
  ASSERT_TRUE(call("plugin:window|hide", "main").ok());
  EXPECT_FALSE(fakes_.windows.window("main").visible);
  EXPECT_EQ(call("plugin:window|is_visible", "main").value(), Json(false));
  ASSERT_TRUE(call("plugin:window|show", "notification-service", Json{{"label", "main"}}).ok());
  EXPECT_TRUE(fakes_.windows.window("main").visible);
  // The height of 96.5 must come back unrounded: logical sizes are fractional numbers, not
  // integers.
  ASSERT_TRUE(call("plugin:window|set_size", "qiro-toast", Json{{"width", 360}, {"height", 96.5}}).ok());
  EXPECT_EQ(fakes_.windows.window("qiro-toast").height, 96.5);
  ASSERT_TRUE(call("plugin:window|set_always_on_top", "qiro-toast", Json{{"value", true}}).ok());
  EXPECT_TRUE(fakes_.windows.window("qiro-toast").always_on_top);
  EXPECT_EQ(call("plugin:window|get_all_windows", "notification-service").value(),
            (Json{"main", "notification-service", "qiro-toast"}));
  EXPECT_EQ(error_of(call("plugin:window|show", "notification-service", Json{{"label", "gone"}})),
            "no window has the label gone");
}

TEST_F(FrameworkCommandsTest, MonitorRecordsArePhysicalPixelsWithTheirScale) {
  // The work area starts 64 pixels down and is 1536 high, and 64 + 1536 = 1600, the full monitor
  // height. The scale of 2 is what the size check further down multiplies by.
  fakes_.windows.set_monitors(platform::Monitor{"Xvfb", {0, 0}, {2560, 1600}, {0, 64}, {2560, 1536}, 2}, std::nullopt);
  // Comparing dumped text also fixes the key order, which ordered_json keeps as inserted, and
  // shows that the scale is written as a floating-point number, 2.0.
  EXPECT_EQ(call("plugin:window|current_monitor", "qiro-toast").value().dump(),
            R"({"name":"Xvfb","position":{"x":0,"y":0},"size":{"width":2560,"height":1600},)"
            R"("workArea":{"position":{"x":0,"y":64},"size":{"width":2560,"height":1536}},"scaleFactor":2.0})");
  EXPECT_EQ(call("plugin:window|scale_factor", "qiro-toast").value(), Json(2.0));
  // set_size takes logical pixels and outer_size answers in physical ones: 300 × 2 = 600 and 260 ×
  // 2 = 520. qiro-toast may set its size but not read outer_size, so main reads it by label.
  ASSERT_TRUE(call("plugin:window|set_size", "qiro-toast", Json{{"width", 300}, {"height", 260}}).ok());
  EXPECT_EQ(call("plugin:window|outer_size", "qiro-toast").error().text,
            "command plugin:window|outer_size is not allowed for the window qiro-toast");
  EXPECT_EQ(call("plugin:window|outer_size", "main", Json{{"label", "qiro-toast"}}).value().dump(),
            R"({"width":600,"height":520})");
  // With no monitor known the answer is a successful null, not an error.
  fakes_.windows.set_monitors(std::nullopt, std::nullopt);
  EXPECT_EQ(call("plugin:window|current_monitor", "qiro-toast").value(), Json(nullptr));
}

// Values are not converted: the string "10" is no number, 1 is no boolean and 1.5 is no integer.
// Each message names the argument and the command, and each caller holds the grant, since
// otherwise the refusal would come first.
TEST_F(FrameworkCommandsTest, ArgumentsAreCheckedByTypeAndNamed) {
  const struct {
    const char* command;
    const char* caller;
    Json arguments;
    const char* error;
  } cases[] = {
      {"plugin:window|set_size", "qiro-toast", Json{{"width", 10}},
       "invalid argument `height` of command `plugin:window|set_size`: missing required key"},
      {"plugin:window|set_size", "qiro-toast", Json{{"width", "10"}, {"height", 10}},
       "invalid argument `width` of command `plugin:window|set_size`: expected a finite number"},
      {"plugin:window|set_always_on_top", "qiro-toast", Json{{"value", 1}},
       "invalid argument `value` of command `plugin:window|set_always_on_top`: expected a boolean"},
      {"plugin:window|show", "main", Json{{"label", 7}},
       "invalid argument `label` of command `plugin:window|show`: expected a string"},
      {"plugin:window|set_badge_count", "main", Json{{"value", 1.5}},
       "invalid argument `value` of command `plugin:window|set_badge_count`: expected an integer"},
      {"plugin:window|set_overlay_icon", "main", Json{{"value", Json{1, 256}}},
       "invalid argument `value` of command `plugin:window|set_overlay_icon`: expected bytes from 0 to 255"},
      {"plugin:event|listen", "main", Json{{"event", "bad name"}},
       "invalid argument `event` of command `plugin:event|listen`: an event name may hold only letters, digits, -, /, "
       ": and _"},
      {"plugin:event|unlisten", "main", Json{{"event", "e"}, {"id", -1}},
       "invalid argument `id` of command `plugin:event|unlisten`: expected a non-negative integer"},
      {"plugin:opener|open_url", "main", Json::object(),
       "invalid argument `url` of command `plugin:opener|open_url`: missing required key"},
      {"plugin:webview|create_webview_window", "notification-service", Json{{"label", "qiro-toast2"}, {"url", "https://evil.example/"}},
       "invalid argument `url` of command `plugin:webview|create_webview_window`: a window shows only the "
       "application's own pages"},
  };
  for (const auto& c : cases) {
    const auto outcome = call(c.command, c.caller, c.arguments);
    EXPECT_EQ(error_of(outcome), c.error) << c.command;
    if (!outcome.ok()) {
      EXPECT_EQ(outcome.error().kind, CommandError::InvalidArgument);
    }
  }
  // The error names `label`, although that key is optional, because it is the first argument read.
  // Raw bytes therefore do not fall back to the caller's own window.
  const auto raw = run_framework_command(context_, "plugin:window|set_size", "qiro-toast", nullptr);
  EXPECT_EQ(error_of(raw),
            "invalid argument `label` of command `plugin:window|set_size`: the arguments were sent as raw bytes, not a "
            "JSON object");
  // The first row held a valid width of 10 and lacked only the height, so an unchanged 800 shows
  // that the arguments are decoded in full before the window is touched.
  EXPECT_EQ(fakes_.windows.window("qiro-toast").width, 800);  // nothing changed
}

TEST_F(FrameworkCommandsTest, OpenerHoldsLinksToItsScopeAndNeverSeesTheRest) {
  for (const char* url : {"https://example.org/a?b#c", "http://127.0.0.1:5180/", "mailto:a@example.org", "tel:+98211"}) {
    EXPECT_TRUE(call("plugin:opener|open_url", "main", Json{{"url", url}}).ok()) << url;
  }
  // The upper-case HTTPS link is refused although the same link in lower case would pass: the
  // scope is matched against the text as written.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "HTTPS://EXAMPLE.ORG/",
                          "qiro://localhost/index.html"}) {
    const auto outcome = call("plugin:opener|open_url", "main", Json{{"url", url}});
    EXPECT_EQ(error_of(outcome), "the link is outside the opener's scope") << url;
  }
  // The list holds the four accepted links in order and unaltered, so the refused ones never
  // reached the opener.
  EXPECT_EQ(fakes_.opener.opened(), (std::vector<std::string>{"https://example.org/a?b#c", "http://127.0.0.1:5180/",
                                                              "mailto:a@example.org", "tel:+98211"}));
  fakes_.opener.fail_next_call();
  EXPECT_EQ(error_of(call("plugin:opener|open_url", "main", Json{{"url", "https://x.example/"}})),
            "cannot open the link: fake failure");
}

TEST_F(FrameworkCommandsTest, CreateWebviewWindowRefusesALabelInUse) {
  EXPECT_EQ(error_of(call("plugin:webview|create_webview_window", "notification-service",
                          Json{{"label", "qiro-toast"}, {"url", "notification.html"}})),
            "a window with the label qiro-toast already exists");
  // Destroying the window frees its label, so the same request can now succeed.
  ASSERT_TRUE(call("plugin:window|destroy", "notification-service", Json{{"label", "qiro-toast"}}).ok());
  ASSERT_TRUE(call("plugin:webview|create_webview_window", "notification-service",
                   Json{{"label", "qiro-toast"}, {"url", "notification.html"}, {"width", 360}, {"height", 120},
                        {"visible", false}, {"focusable", false}, {"alwaysOnTop", true}, {"skipTaskbar", true},
                        {"decorations", false}, {"title", "toast"}})
                  .ok());
  // Two, not one: the refused request was recorded as well, which shows that the label check is
  // made behind create_page_window and not in the command.
  ASSERT_EQ(created_.size(), 2u);
  const auto& spec = created_.back();
  // The page gave the relative name notification.html; the command turned it into a full address
  // under the application's own origin.
  EXPECT_EQ(spec.url, "qiro://localhost/notification.html");
  EXPECT_EQ(spec.width, 360);
  EXPECT_FALSE(spec.visible);
  EXPECT_FALSE(spec.focusable);
  EXPECT_TRUE(spec.always_on_top && spec.skip_taskbar && !spec.decorations);
  EXPECT_EQ(spec.title, "toast");
  // Throttling stays on when the page says nothing about it. The next call sends "disabled" and
  // expects it off.
  EXPECT_TRUE(spec.throttle_when_hidden);
  ASSERT_TRUE(call("plugin:webview|create_webview_window", "main",
                   Json{{"label", "qiro-call-pip"}, {"url", "call-mini.html"}, {"backgroundThrottling", "disabled"}})
                  .ok());
  EXPECT_FALSE(created_.back().throttle_when_hidden);
}

TEST_F(FrameworkCommandsTest, EventsCarryTheCallerAsSource) {
  const auto id = call("plugin:event|listen", "notification-service", Json{{"event", "qiro:toast"}});
  ASSERT_TRUE(id.ok());
  EXPECT_TRUE(id.value().is_number_unsigned());
  // The listener is notification-service, so delivery shows as one script run in that window, with
  // the sender's label as its source.
  ASSERT_TRUE(call("plugin:event|emit_to", "qiro-toast",
                   Json{{"target", "notification-service"}, {"event", "qiro:toast"}, {"payload", {{"x", 1}}}})
                  .ok());
  ASSERT_EQ(fakes_.windows.window("notification-service").scripts.size(), 1u);
  EXPECT_NE(fakes_.windows.window("notification-service").scripts[0].find(R"("source":"qiro-toast")"),
            std::string::npos);
  // Unlisten needs the id that listen returned. The emit afterwards goes to every window, yet the
  // script count stays at 1 because no listener for the event is left there.
  ASSERT_TRUE(call("plugin:event|unlisten", "notification-service", Json{{"event", "qiro:toast"}, {"id", id.value()}}).ok());
  ASSERT_TRUE(call("plugin:event|emit", "main", Json{{"event", "qiro:toast"}}).ok());
  EXPECT_EQ(fakes_.windows.window("notification-service").scripts.size(), 1u);
}

TEST_F(FrameworkCommandsTest, BadgeAndOverlayReachTheLauncher) {
  // An absent value and an explicit null both arrive as nullopt, which clears the badge or the
  // icon. In the expected records the second field is the count and the third the icon bytes.
  ASSERT_TRUE(call("plugin:window|set_badge_count", "main", Json{{"value", 7}}).ok());
  ASSERT_TRUE(call("plugin:window|set_badge_count", "main", Json::object()).ok());
  ASSERT_TRUE(call("plugin:window|set_overlay_icon", "main", Json{{"value", Json{137, 80, 78, 71}}}).ok());
  ASSERT_TRUE(call("plugin:window|set_overlay_icon", "main", Json{{"value", nullptr}}).ok());
  using Call = platform::FakeLauncherBadge::Call;
  EXPECT_EQ(fakes_.badge.calls(),
            (std::vector<Call>{{"set_count", 7, std::nullopt},
                               {"set_count", std::nullopt, std::nullopt},
                               {"set_overlay_icon", std::nullopt, std::vector<std::uint8_t>{137, 80, 78, 71}},
                               {"set_overlay_icon", std::nullopt, std::nullopt}}));
  fakes_.badge.fail_next_call();
  EXPECT_EQ(error_of(call("plugin:window|set_badge_count", "main", Json{{"value", 1}})),
            "cannot show the badge: fake failure");
}

TEST_F(FrameworkCommandsTest, LaunchAtLoginTogglesAndReportsFailures) {
  EXPECT_EQ(call("plugin:autostart|is_enabled", "main").value(), Json(false));
  ASSERT_TRUE(call("plugin:autostart|enable", "main").ok());
  EXPECT_EQ(call("plugin:autostart|is_enabled", "main").value(), Json(true));
  fakes_.launch_at_login.fail_next_call();
  // The failure applies to a single call: this disable reports it and leaves the entry enabled,
  // and the repeated one below succeeds.
  EXPECT_EQ(error_of(call("plugin:autostart|disable", "main")), "cannot write the autostart entry: fake failure");
  EXPECT_TRUE(fakes_.launch_at_login.enabled());
  ASSERT_TRUE(call("plugin:autostart|disable", "main").ok());
  EXPECT_FALSE(fakes_.launch_at_login.enabled());
}

TEST_F(FrameworkCommandsTest, SystemNotificationsGoToTheNotifierWithTheirTitleBodyAndIconName) {
  ASSERT_TRUE(call("plugin:notification|notify", "notification-service", Json{{"title", "Acme"}, {"body", "Sara: hi"}}).ok());
  ASSERT_TRUE(call("plugin:notification|notify", "main", Json{{"title", "Acme"}, {"icon", "mail-unread"}}).ok());
  ASSERT_EQ(fakes_.notifier.shown().size(), 2u);
  EXPECT_EQ(fakes_.notifier.shown()[0].body, "Sara: hi");
  EXPECT_EQ(fakes_.notifier.shown()[1].icon, "mail-unread");

  // The icon must be a plain name, so paths and URLs are refused, and so is "..", which contains
  // no slash. The count of 2 checked after these calls shows that none of them, nor the ungranted
  // one, reached the notifier.
  const struct {
    Json arguments;
    const char* error;
  } refused[] = {
      {Json{{"body", "no title"}}, "invalid argument `title` of command `plugin:notification|notify`: missing required key"},
      {Json{{"title", "Acme"}, {"icon", "/etc/passwd"}},
       "invalid argument `icon` of command `plugin:notification|notify`: expected the name of a theme icon"},
      {Json{{"title", "Acme"}, {"icon", "https://example.com/x.png"}},
       "invalid argument `icon` of command `plugin:notification|notify`: expected the name of a theme icon"},
      {Json{{"title", "Acme"}, {"icon", ".."}},
       "invalid argument `icon` of command `plugin:notification|notify`: expected the name of a theme icon"},
  };
  for (const auto& c : refused) EXPECT_EQ(error_of(call("plugin:notification|notify", "main", c.arguments)), c.error) << c.arguments;
  EXPECT_EQ(error_of(call("plugin:notification|notify", "qiro-toast", Json{{"title", "Acme"}})),
            "command plugin:notification|notify is not allowed for the window qiro-toast");
  EXPECT_EQ(fakes_.notifier.shown().size(), 2u);

  fakes_.notifier.fail_next_call();
  EXPECT_EQ(error_of(call("plugin:notification|notify", "main", Json{{"title", "Acme"}})),
            "cannot show the notification: fake failure");
}

// The permission commands answer from the notifier's current state, one as a boolean and the
// others as text. Nothing is cached, so changing `granted` shows in the very next call.
TEST_F(FrameworkCommandsTest, NotificationPermissionIsWhetherANotificationServiceAnswers) {
  EXPECT_EQ(call("plugin:notification|is_permission_granted", "main").value(), Json(true));
  EXPECT_EQ(call("plugin:notification|request_permission", "main").value(), Json("granted"));
  fakes_.notifier.granted = false;
  EXPECT_EQ(call("plugin:notification|permission_state", "notification-service").value(), Json("denied"));
  EXPECT_EQ(call("plugin:notification|is_permission_granted", "main").value(), Json(false));
}

}  // namespace
}  // namespace qiro::lib

/*
 * Drives Host from both of its sides: as a page that sends JSON messages and as the window system
 * that reports navigation, media, close and window events. The fixture creates the configured
 * windows, reads each window's key out of its bridge script and sends calls that carry it.
 * Handlers set by the tests stand in for the program and record what reaches them. Replies are
 * captured as text, while events for a page show up as scripts run in its fake window. Events
 * emitted off the main thread wait there until run_posted.
 */
#include "host_page_host.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "desktop_state_authority.h"
#include "desktop_state_notifier.h"
#include "host_bridge_script.h"
#include "host_dispatcher.h"
#include "shell_command_table.h"
#include "host_first_paint.h"
#include "host_managed_state.h"
#include "host_task_runtime.h"
#include "platform_lock_probe_fake.h"
#include "host_test_support.h"

namespace qiro::lib {
namespace {

using Json = nlohmann::ordered_json;

class HostTest : public ::testing::Test {
 protected:
  // The order matters: the host needs its window system attached before it can create windows, and
  // the opener script must be added first because it goes into each window's page scripts at
  // creation.
  void SetUp() override {
    fakes_.windows.set_delegate(&host_);
    host_.attach(fakes_.windows);
    host_.add_page_script("/* opener */");
    ASSERT_TRUE(host_.create_configured_windows().ok());
  }

  // The key the window's bridge script carries.
  std::string key_of(const std::string& label) {
    // The bridge is the first page script, ahead of the first-paint script and any added ones.
    const std::string& bridge = fakes_.windows.window(label).spec.page_scripts.at(0);
    std::smatch match;
    // The key is 32 lowercase hex digits. If the search fails, the expectation is recorded and an
    // empty string is returned, since the group did not match.
    EXPECT_TRUE(std::regex_search(bridge, match, std::regex("const key = \"([0-9a-f]{32})\"")));
    return match[1];
  }

  // What the page's promise receives.
  std::string send(const std::string& label, const Json& message, std::string page = "qiro://localhost/index.html") {
    // The starting text tells a host that never replied from one that replied with an empty
    // string. The callback writes to this local, so a reply has to arrive before send returns.
    std::string answer = "(no reply)";
    host_.on_page_message(label, {message.dump(), std::move(page)}, [&answer](std::string json) { answer = json; });
    return answer;
  }
  // The label picks whose key is used, not where the message goes. Tests forge a call by building
  // it for one window and sending it from another.
  Json call(const std::string& label, std::string command, Json args = Json::object()) {
    return Json{{"key", key_of(label)}, {"cmd", std::move(command)}, {"args", std::move(args)}};
  }

  // Declared before host_, which is given parts of it, so the fakes are built first and destroyed
  // last.
  testing::Fakes fakes_;
  Host host_{testing::real_context(), {fakes_.opener, fakes_.launch_at_login, fakes_.badge, fakes_.notifier}};
};

TEST_F(HostTest, CreatesTheConfiguredWindowsWithBridgeAndPageScripts) {
  EXPECT_EQ(fakes_.windows.window_labels(), (std::vector<std::string>{"main", "notification-service"}));
  const auto& main = fakes_.windows.window("main").spec;
  EXPECT_EQ(main.url, "qiro://localhost/index.html");
  EXPECT_TRUE(main.visible && main.center && main.throttle_when_hidden);
  EXPECT_EQ(main.min_width, 1120);
  const auto& service = fakes_.windows.window("notification-service").spec;
  EXPECT_EQ(service.url, "qiro://localhost/notification-service.html");
  // No flag in this group may be set, so one expectation covers the four; a failure does not say
  // which one was true.
  EXPECT_FALSE(service.visible || service.focusable || service.decorations || service.throttle_when_hidden);
  EXPECT_TRUE(service.skip_taskbar);
  ASSERT_EQ(service.page_scripts.size(), 3u);
  EXPECT_NE(service.page_scripts[0].find("__QIRO_HOST__"), std::string::npos);
  EXPECT_EQ(service.page_scripts[1], kFirstPaintScript);
  EXPECT_EQ(service.page_scripts[2], "/* opener */");
  // Keys are made per window, which is what lets the host reject a call sent through another
  // window.
  EXPECT_NE(key_of("main"), key_of("notification-service"));
}

TEST(HostStart, CreatesOnlyTheConfiguredWindowsTheFilterAccepts) {
  testing::Fakes fakes;
  Host host{testing::real_context(), {fakes.opener, fakes.launch_at_login, fakes.badge, fakes.notifier}};
  fakes.windows.set_delegate(&host);
  host.attach(fakes.windows);
  const auto is_main = [](const config::WindowConfig& window) { return window.label == "main"; };
  ASSERT_TRUE(host.create_configured_windows(is_main).ok());
  EXPECT_EQ(fakes.windows.window_labels(), (std::vector<std::string>{"main"}));
  // The opposite filter adds the remaining window. The first one is neither created again nor
  // removed, so both calls together give the full set.
  ASSERT_TRUE(host.create_configured_windows([&](const auto& window) { return !is_main(window); }).ok());
  EXPECT_EQ(fakes.windows.window_labels(), (std::vector<std::string>{"main", "notification-service"}));
}

TEST_F(HostTest, TheFirstPaintReachesTheHandlerWithTheCallersLabelOnlyThroughTheBridge) {
  std::vector<std::string> painted;
  host_.set_first_paint_handler([&painted](std::string_view label) { painted.emplace_back(label); });
  EXPECT_EQ(send("main", call("main", std::string(kFirstPaintCommand))), R"({"ok":null})");
  // Sent from main with the service window's key: it is refused before the handler, so painted
  // keeps its single entry.
  EXPECT_EQ(send("main", call("notification-service", std::string(kFirstPaintCommand))),
            R"({"error":"the host answers only its own pages"})");
  EXPECT_EQ(painted, (std::vector<std::string>{"main"}));
}

TEST_F(HostTest, AnswersOnlyTheTopFrameOfItsOwnPagesThroughTheWindowsKey) {
  const std::string refusal = R"({"error":"the host answers only its own pages"})";
  const Json good = call("main", "plugin:window|is_visible");
  // The baseline: right page, right key and an allowed command. The refusals below change one part
  // of this at a time.
  EXPECT_EQ(send("main", good), R"({"ok":true})");
  // Another origin, even with the key.
  EXPECT_EQ(send("main", good, "https://example.org/"), refusal);
  // Sharing the scheme is not enough; the host part of the address has to match as well.
  EXPECT_EQ(send("main", good, "qiro://other/index.html"), refusal);
  // A frame without the bridge: no key, or another window's key.
  Json no_key = good;
  no_key.erase("key");
  EXPECT_EQ(send("main", no_key), refusal);
  EXPECT_EQ(send("main", call("notification-service", "plugin:window|is_visible")), refusal);
  // Valid JSON but not an object, so it can hold no key and gets the same refusal as a wrong one.
  EXPECT_EQ(send("main", Json("text")), refusal);
  // The key is genuine, but it belongs to main and no window is called ghost.
  EXPECT_EQ(send("ghost", good), refusal);
  std::string answer;
  host_.on_page_message("main", {"{not json", "qiro://localhost/index.html"}, [&](std::string j) { answer = j; });
  // Text that cannot be parsed gets its own error, unlike the parsed messages above that fail the
  // page or key check.
  EXPECT_EQ(answer, R"({"error":"the call is not valid JSON"})");
}

TEST_F(HostTest, HandsTheShellsCommandsToTheHandlerWithTheCallersLabel) {
  std::vector<CommandCall> calls;
  host_.set_command_handler([&calls](CommandCall call) {
    // Returning false tells the host that the command is unknown, and the host then writes the
    // not-found reply itself.
    if (call.name != "read_desktop_state") return false;
    calls.push_back(call);
    call.reply(command_failure(CommandError::Denied, "desktop state access denied for this window"));
    return true;
  });
  // Just the message text reaches the page; the error kind, Denied, does not appear in the reply.
  EXPECT_EQ(send("main", call("main", "read_desktop_state", Json{{"b", 1}, {"a", 2}})),
            R"({"error":"desktop state access denied for this window"})");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].window_label, "main");
  // The arguments were sent as b then a, but this JSON type keeps its keys sorted, so the order
  // sent does not affect the comparison.
  EXPECT_EQ(calls[0].arguments, (nlohmann::json{{"a", 2}, {"b", 1}}));

  Json raw = call("notification-service", "read_desktop_state");
  raw.erase("args");
  raw["raw"] = true;
  send("notification-service", raw);
  ASSERT_EQ(calls.size(), 2u);
  // With raw set and no args the handler gets no arguments at all, which differs from the empty
  // object that call sends by default.
  EXPECT_FALSE(calls[1].arguments.has_value());
  EXPECT_EQ(calls[1].window_label, "notification-service");

  // Names are compared exactly: one capital letter makes this a different command, which the
  // handler declines.
  EXPECT_EQ(send("main", call("main", "read_desktop_statE")), R"({"error":"command read_desktop_statE not found"})");
  EXPECT_EQ(send("main", Json{{"key", key_of("main")}}), R"({"error":"the call names no command"})");
}

TEST_F(HostTest, AReplyFromAnotherThreadArrivesAsItsValue) {
  host_.set_command_handler([](CommandCall call) {
    // The thread holds its own copy of reply. Joining it before the handler returns means the
    // answer has been given while the local string in send still exists, and no run_posted is
    // needed for it.
    std::thread([reply = call.reply] { reply(CommandOutcome(Json{{"lockState", "unlocked"}, {"explicitQuit", false}})); }).join();
    return true;
  });
  EXPECT_EQ(send("notification-service", call("notification-service", "read_desktop_state")),
            R"({"ok":{"lockState":"unlocked","explicitQuit":false}})");
}

TEST_F(HostTest, FrameworkCommandsAreDecidedForTheCallingWindow) {
  // The label argument names another window, but the decision is made for the caller, main, and
  // the service window survives.
  EXPECT_EQ(send("main", call("main", "plugin:window|close", Json{{"label", "notification-service"}})),
            R"({"error":"command plugin:window|close is not allowed for the window main"})");
  EXPECT_TRUE(fakes_.windows.has_window("notification-service"));
}

TEST_F(HostTest, ShellEventsReachTheListeningWindowOnTheMainThreadWithoutSource) {
  // The page has to listen first, because an event without a listener runs no script in the
  // window.
  ASSERT_EQ(send("notification-service", call("notification-service", "plugin:event|listen", Json{{"event", "qiro:desktop-state"}})),
            R"({"ok":1})");
  // Joined at once, so the emit is finished by the next check and an empty script list means the
  // event is queued, not late.
  std::thread([this] { host_.emit_to("notification-service", "qiro:desktop-state", nlohmann::json{{"version", 1}, {"type", "x"}}); })
      .join();
  EXPECT_TRUE(fakes_.windows.window("notification-service").scripts.empty());  // not yet on the main thread
  fakes_.windows.run_posted();
  ASSERT_EQ(fakes_.windows.window("notification-service").scripts.size(), 1u);
  // The payload was written version first, but its JSON type sorts keys, so type comes first in
  // the script.
  EXPECT_NE(fakes_.windows.window("notification-service").scripts[0].find(
                R"({"event":"qiro:desktop-state","payload":{"type":"x","version":1},"source":null})"),
            std::string::npos);
  // On the main thread itself, at once: an exit asked for next cannot drop it, and the event a
  // command causes goes out before the command's reply.
  std::vector<std::size_t> scripts_at_reply;
  host_.set_command_handler([this, &scripts_at_reply](CommandCall call) {
    host_.emit_to("notification-service", "qiro:desktop-state", nlohmann::json{{"type", "lock-state"}});
    host_.exit(0);
    // Counted before the reply is sent. The thread's event was script one and this one is script
    // two, so the list must hold 2 although the handler has already asked for an exit.
    scripts_at_reply.push_back(fakes_.windows.window("notification-service").scripts.size());
    call.reply(CommandOutcome(Json(nullptr)));
    return true;
  });
  EXPECT_EQ(send("notification-service", call("notification-service", "read_desktop_state")), R"({"ok":null})");
  EXPECT_EQ(scripts_at_reply, (std::vector<std::size_t>{2}));
  EXPECT_NE(fakes_.windows.window("notification-service").scripts[1].find(R"("payload":{"type":"lock-state"})"),
            std::string::npos);
  // A new document drops the listeners of the old one.
  host_.on_document_committed("notification-service", "qiro://localhost/notification-service.html");
  host_.emit_to("notification-service", "qiro:desktop-state", nullptr);
  fakes_.windows.run_posted();
  // Still 2 after the posted work has run: the listen call belonged to the old document, so this
  // event was dropped.
  EXPECT_EQ(fakes_.windows.window("notification-service").scripts.size(), 2u);
}

// The whole road of read_desktop_state: dispatcher, authority, notifier, host and the page's
// delivery script, read where the page reads it.
TEST_F(HostTest, TheLockEventThatReadDesktopStateCausesReachesThePageBeforeItsReply) {
  ManagedState state;
  TaskRuntime runtime;
  auto probe = std::make_shared<platform::FakeLockStateProbe>(platform::LockState::Locked);
  // The real notifier is given host_ itself, so the authority's events take the same path to the
  // page as any other emit.
  state.manage(std::make_shared<desktop_state::DesktopStateAuthority>(
      probe, std::make_shared<desktop_state::HostDesktopStateNotifier>(host_)));
  CommandDispatcher dispatcher(host_, state, runtime, command_table());
  host_.set_command_handler(dispatcher.handler());
  ASSERT_EQ(send("notification-service", call("notification-service", "plugin:event|listen", Json{{"event", "qiro:desktop-state"}})),
            R"({"ok":1})");

  // A reference to the live list, so the copy taken inside the reply callback fixes what had run
  // at that moment.
  const auto& scripts = fakes_.windows.window("notification-service").scripts;
  std::vector<std::string> seen_at_reply;
  std::string reply;
  host_.on_page_message("notification-service",
                        {call("notification-service", "read_desktop_state").dump(), "qiro://localhost/notification-service.html"},
                        [&](std::string json) {
                          seen_at_reply = scripts;
                          reply = std::move(json);
                        });
  // One script at reply time shows the order: reading found the lock state to be locked, the event
  // went out, and the reply followed.
  ASSERT_EQ(seen_at_reply.size(), 1u);
  EXPECT_NE(seen_at_reply[0].find(R"({"event":"qiro:desktop-state","payload":{"state":"locked","type":"lock-state","version":1},"source":null})"),
            std::string::npos)
      << seen_at_reply[0];
  // The main window's flags are all false because nothing in this test copies its state into the
  // authority.
  EXPECT_EQ(reply, R"({"ok":{"lockState":"locked","mainWindow":{"visible":false,"minimized":false,"focused":false},)"
                   R"("powerState":"active","explicitQuit":false}})");
}

TEST_F(HostTest, NavigationAwayIsRefusedAndScopedLinksOpenOutside) {
  using platform::NavigationPolicy;
  EXPECT_EQ(host_.on_navigation("main", "qiro://localhost/index.html", false), NavigationPolicy::Allow);
  // Refuse only stops the window from navigating; for main, this link is also passed to the
  // opener, as the last check shows.
  EXPECT_EQ(host_.on_navigation("main", "https://example.org/", false), NavigationPolicy::Refuse);
  // Refused and not opened outside either, so it is absent from the opener's list.
  EXPECT_EQ(host_.on_navigation("main", "file:///etc/passwd", false), NavigationPolicy::Refuse);
  EXPECT_EQ(host_.on_navigation("main", "https://example.org/new", true), NavigationPolicy::Refuse);
  // The host never opens a second window of its own for a page.
  EXPECT_EQ(host_.on_navigation("main", "qiro://localhost/index.html", true), NavigationPolicy::Refuse);
  // The same kind of link that main may open is not passed on for the service window, so the list
  // below holds two entries, not three.
  EXPECT_EQ(host_.on_navigation("notification-service", "https://example.org/svc", false), NavigationPolicy::Refuse);
  EXPECT_EQ(fakes_.opener.opened(), (std::vector<std::string>{"https://example.org/", "https://example.org/new"}));
}

// Both the label and the page must qualify: main loses the grant on a foreign or empty page, and a
// host page gives none to the service or toast window.
TEST_F(HostTest, MediaIsGrantedOnlyToHostPagesOfMainAndTheCallWindow) {
  const struct {
    const char* label;
    const char* page;
    bool granted;
  } cases[] = {
      {"main", "qiro://localhost/index.html", true},
      {"qiro-call-pip", "qiro://localhost/call-mini.html", true},
      {"notification-service", "qiro://localhost/notification-service.html", false},
      {"qiro-toast", "qiro://localhost/notification.html", false},
      {"main", "https://example.org/", false},
      {"main", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(host_.on_media_request(c.label, c.page), c.granted) << c.label << " " << c.page;
}

TEST_F(HostTest, CloseRequestsAndWindowEventsGoToTheProgramsHandler) {
  std::vector<std::pair<std::string, HostWindowEvent>> seen;
  host_.set_window_event_handler([&seen](std::string_view label, HostWindowEvent event) {
    seen.emplace_back(label, event);
    // Plays the program's part: true keeps main open, false lets any other window close.
    return label == "main";
  });
  EXPECT_TRUE(host_.on_close_requested("main"));
  EXPECT_FALSE(host_.on_close_requested("notification-service"));
  host_.on_window_event("main", platform::WindowEvent::FocusChanged);
  ASSERT_TRUE(fakes_.windows.close("notification-service").ok());  // not kept: destroyed
  EXPECT_FALSE(fakes_.windows.has_window("notification-service"));
  EXPECT_EQ(seen.back(), std::make_pair(std::string("notification-service"), HostWindowEvent::Destroyed));
  // Two close requests and one focus change come from the direct calls. Closing the service window
  // adds its own close request and then Destroyed: 2 + 1 + 2 = 5.
  EXPECT_EQ(seen.size(), 5u);
  // Its key is gone with it: a page that kept it gets nothing.
  EXPECT_EQ(send("notification-service", Json{{"key", "x"}, {"cmd", "plugin:window|show"}}),
            R"({"error":"the host answers only its own pages"})");
}

TEST(ReplyEnvelope, WrapsValuesAndErrors) {
  EXPECT_EQ(reply_envelope(CommandOutcome(nlohmann::ordered_json(nullptr))), R"({"ok":null})");
  EXPECT_EQ(reply_envelope(command_failure(CommandError::Failed, "invalid Organization ID")),
            R"({"error":"invalid Organization ID"})");
  // Bytes that are not UTF-8 never break the reply.
  EXPECT_EQ(reply_envelope(CommandOutcome(nlohmann::ordered_json("a\xff"))), "{\"ok\":\"a\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace qiro::lib

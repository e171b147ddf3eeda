/*
 * Checks the main window's close, show and sync paths against a fake window system. The fixture's
 * delegate passes close requests and focus or state changes to handle_window_event, which updates
 * a real authority. The authority's notifier emits into a recording app, and main_window_events
 * reads the new records back from there. The authority has to be managed before the first sync, or
 * nothing is recorded.
 */
#include "shell_main_window.h"

#include <gtest/gtest.h>

#include "desktop_state_authority.h"
#include "desktop_state_notifier.h"
#include "host_running_app_fake.h"
#include "host_test_support.h"
#include "platform_lock_probe_fake.h"

namespace qiro::lib {
namespace {

using desktop_state::DesktopStateAuthority;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* label : {"main", "notification-service"}) {
      auto spec = testing::page_spec(label);
      spec.visible = std::string(label) == "main";
      ASSERT_TRUE(windows_.create_window(spec).ok());
    }
    // Set after both windows exist, so creating them cannot call into the program before its
    // authority is managed.
    windows_.set_delegate(&delegate_);
    state_.manage(std::make_shared<DesktopStateAuthority>(
        std::make_shared<platform::FakeLockStateProbe>(),
        std::make_shared<desktop_state::HostDesktopStateNotifier>(events_)));
    sync_main_window_state(app_);  // the setup hook's copy: visible and focused
  }

  // The main-window events the service window received since the last call.
  std::vector<nlohmann::json> main_window_events() {
    // Reading drains: seen_ marks how far earlier calls got, so a test calls this once to discard
    // old events and again to see just the new ones.
    std::vector<nlohmann::json> events;
    const auto all = events_.events();
    for (std::size_t i = seen_; i < all.size(); ++i) {
      EXPECT_EQ(all[i].label, "notification-service");
      if (all[i].payload.value("type", "") == "main-window") events.push_back(all[i].payload);
    }
    // Moves past events of other types too, so they are not looked at again.
    seen_ = all.size();
    return events;
  }
  static nlohmann::json record(bool visible, bool minimized, bool focused) {
    return {{"focused", focused}, {"minimized", minimized}, {"type", "main-window"}, {"version", 1}, {"visible", visible}};
  }

  // What the host does with a close request: ask the program, destroy when it does not keep it.
  struct Delegate : platform::WindowSystemDelegate {
    App* app = nullptr;
    platform::PageResponse serve_page(std::string_view) override { return {}; }
    void on_page_message(std::string_view, platform::PageMessage, platform::PageReply) override {}
    platform::NavigationPolicy on_navigation(std::string_view, std::string_view, bool) override {
      return platform::NavigationPolicy::Refuse;
    }
    bool on_media_request(std::string_view, std::string_view) override { return false; }
    // The answer decides the window's fate: true keeps it, false lets the fake destroy it.
    bool on_close_requested(std::string_view label) override {
      return handle_window_event(*app, label, HostWindowEvent::CloseRequested);
    }
    // Resizes and moves are not forwarded, so tests pass those straight to handle_window_event.
    void on_window_event(std::string_view label, platform::WindowEvent event) override {
      if (event == platform::WindowEvent::FocusChanged) handle_window_event(*app, label, HostWindowEvent::FocusChanged);
      if (event == platform::WindowEvent::StateChanged) handle_window_event(*app, label, HostWindowEvent::StateChanged);
    }
    void on_document_committed(std::string_view, std::string_view) override {}
  };

  static Delegate make_delegate(App* app) {
    Delegate d;
    d.app = app;
    return d;
  }

  // Members are built in this order: app_ needs the windows, events and state before it, and
  // delegate_ keeps the address of app_.
  platform::FakeWindowSystem windows_;
  RecordingHostApp events_;
  ManagedState state_;
  App app_{testing::real_context(), state_, windows_, events_};
  Delegate delegate_ = make_delegate(&app_);
  std::size_t seen_ = 0;
};

TEST_F(MainWindowTest, CloseHidesTheMainWindowAndTellsTheServiceWindowOnce) {
  // This first read returns the record sent by the sync in SetUp.
  EXPECT_EQ(main_window_events(), (std::vector{record(true, false, true)}));
  ASSERT_TRUE(windows_.close("main").ok());
  EXPECT_TRUE(windows_.has_window("main"));
  EXPECT_FALSE(windows_.window("main").visible);
  EXPECT_EQ(main_window_events(), (std::vector{record(false, false, false)}));
  // Closing it again changes nothing and sends nothing.
  ASSERT_TRUE(windows_.close("main").ok());
  EXPECT_TRUE(main_window_events().empty());
}

TEST_F(MainWindowTest, ClosingAMinimisedMainWindowRecordsMinimised) {
  windows_.user_minimizes("main");
  EXPECT_EQ(main_window_events(), (std::vector{record(true, false, true), record(true, true, false)}));
  ASSERT_TRUE(windows_.close("main").ok());
  // Minimised stays true because the close queries it after the hide; a fixed false would lose it.
  EXPECT_EQ(main_window_events(), (std::vector{record(false, true, false)}));
}

TEST_F(MainWindowTest, OtherWindowsCloseAsUsual) {
  // No window has this label; the label check comes first, so the answer is false without a
  // lookup.
  EXPECT_FALSE(handle_window_event(app_, "qiro-toast", HostWindowEvent::CloseRequested));
  ASSERT_TRUE(windows_.close("notification-service").ok());
  EXPECT_FALSE(windows_.has_window("notification-service"));
}

TEST_F(MainWindowTest, ShowBringsBackAHiddenWindowInOrderAndRecordsIt) {
  ASSERT_TRUE(windows_.close("main").ok());
  // Set directly on the fake, so no event reports it and the authority still holds false, false,
  // false.
  windows_.window("main").minimized = true;
  main_window_events();
  const std::size_t before = windows_.calls().size();
  show_main_window(app_);
  const std::vector<std::string> calls(windows_.calls().begin() + static_cast<long>(before), windows_.calls().end());
  // The three queries must follow the three requests; asked earlier, they would record the window
  // as still hidden.
  EXPECT_EQ(calls, (std::vector<std::string>{"show main", "unminimize main", "set_focus main", "is_visible main",
                                             "is_minimized main", "is_focused main"}));
  EXPECT_EQ(main_window_events(), (std::vector{record(true, false, true)}));
  // Already visible and focused: the requests repeat harmlessly, nothing is sent.
  show_main_window(app_);
  EXPECT_TRUE(main_window_events().empty());
}

TEST_F(MainWindowTest, EveryRequestIsMadeEvenWhenOneFails) {
  ASSERT_TRUE(windows_.close("main").ok());
  main_window_events();
  // Fails just the next call, so the unminimise and focus requests after it go through.
  windows_.fail_next_call();  // the show fails
  show_main_window(app_);
  EXPECT_FALSE(windows_.window("main").visible);
  const auto& calls = windows_.calls();
  // Nothing in SetUp or the close requests focus, so this entry can only come from
  // show_main_window.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "set_focus main"), calls.end());
  EXPECT_TRUE(main_window_events().empty());  // still hidden, as recorded
}

TEST_F(MainWindowTest, FocusMovingAwaySendsOneEvent) {
  main_window_events();
  windows_.user_focuses("main", false);
  EXPECT_EQ(main_window_events(), (std::vector{record(true, false, false)}));
  // Resized copies the state again, but the record is unchanged and nothing is sent; Moved does
  // not reach the sync at all.
  handle_window_event(app_, "main", HostWindowEvent::Resized);
  handle_window_event(app_, "main", HostWindowEvent::Moved);
  EXPECT_TRUE(main_window_events().empty());
}

TEST_F(MainWindowTest, AFailedQueryCountsAsFalse) {
  main_window_events();
  windows_.fail_next_call();  // is_visible
  sync_main_window_state(app_);
  // The failure affects one flag alone: the later queries still run, so focused stays true.
  EXPECT_EQ(main_window_events(), (std::vector{record(false, false, true)}));
}

TEST(MainWindowWithoutServices, SyncDoesNothingAndCloseIsFatal) {
  platform::FakeWindowSystem windows;
  RecordingHostApp events;
  ManagedState state;
  App app{testing::real_context(), state, windows, events};
  sync_main_window_state(app);  // no main window
  ASSERT_TRUE(windows.create_window(testing::page_spec("main")).ok());
  sync_main_window_state(app);  // no authority
  // Neither sync got as far as a query: the first stopped at the missing window, the second at the
  // missing authority.
  EXPECT_EQ(windows.calls(), (std::vector<std::string>{"create main"}));
  EXPECT_FALSE(main_window(app) == std::nullopt);
  // The exit happens in a child process, so the test itself carries on; the expected text is
  // matched against the child's stderr.
  EXPECT_EXIT(handle_window_event(app, "main", HostWindowEvent::CloseRequested), ::testing::ExitedWithCode(101),
              "state not managed: DesktopStateAuthority");
}

}  // namespace
}  // namespace qiro::lib

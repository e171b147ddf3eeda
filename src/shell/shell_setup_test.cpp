/*
 * Runs the setup hook against fake windows, lock probe, tray and host application, and checks what
 * it leaves in the managed state, which events it sends and how it fails. The fixture first
 * creates the two windows, then `run_setup` hands the hook an environment whose functions record
 * their arguments and return the fixture's fakes. A test therefore changes a fixture member before
 * `run_setup` and reads the fakes afterwards. Ordinary failures come back as a `SetupError`, while
 * a watcher that cannot start ends the process and needs a death test.
 */
#include "shell_setup.h"

#include <gtest/gtest.h>

#include "notification_storage_services.h"
#include "refresh_leases_registry.h"
#include "self_update_service.h"

#include "desktop_state_authority.h"
#include "host_running_app_fake.h"
#include "host_test_support.h"
#include "platform_lock_probe_fake.h"
#include "platform_tray_fake.h"

namespace qiro::lib {
namespace {

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = std::make_unique<config::GeneratedContext>(testing::real_context());
    // The hook expects the windows to exist already. Only "main" starts visible, which is what the
    // first main-window record later reports.
    for (const char* label : {"main", "notification-service"}) {
      auto spec = testing::page_spec(label);
      spec.visible = std::string(label) == "main";
      ASSERT_TRUE(windows_.create_window(spec).ok());
    }
  }

  // The functions are matched to the fields of `SetupEnvironment` by position, so their order here
  // must follow the struct. They capture `this` and read the members when called, so a test may
  // change those members up to the moment the hook runs.
  SetupEnvironment environment() {
    return {[this](std::string_view identifier) -> std::optional<std::filesystem::path> {
              asked_identifier_ = std::string(identifier);
              if (!data_folder_) return std::nullopt;
              return *data_folder_ / std::string(identifier);
            },
            [this] { return probe_; },
            [this](const ManagedState&) {
              // Only counts the call; no thread is started, so no later probe can disturb the
              // counts and events.
              ++watchers_;
              return watcher_starts_;
            },
            [this](std::string_view identifier) {
              tray_identifier_ = std::string(identifier);
              return trays_;
            },
            [this] { return downloads_; }};
  }
  // The `App` is made anew for each run, but it works on the fixture's state, windows and events,
  // so what one run manages is still there after the next.
  SetupResult run_setup() {
    App app{*context_, state_, windows_, events_};
    return setup_app(app, environment());
  }
  // Gives each event as "<window label> <type>", for example "notification-service lock-state", in
  // the order sent.
  std::vector<std::string> event_types() const {
    std::vector<std::string> types;
    for (const auto& e : events_.events()) types.push_back(e.label + " " + e.payload.value("type", ""));
    return types;
  }

  std::unique_ptr<config::GeneratedContext> context_;
  platform::FakeWindowSystem windows_;
  RecordingHostApp events_;
  ManagedState state_;
  // Unknown is also the authority's starting value, so by default the first probe changes nothing
  // and sends no lock event.
  std::shared_ptr<platform::FakeLockStateProbe> probe_ = std::make_shared<platform::FakeLockStateProbe>(platform::LockState::Unknown);
  std::optional<std::filesystem::path> data_folder_ = "/home/user/.local/share";
  std::string asked_identifier_;
  bool watcher_starts_ = true;
  int watchers_ = 0;
  std::shared_ptr<platform::FakeTrayHost> trays_ = std::make_shared<platform::FakeTrayHost>();
  std::string tray_identifier_;
  std::shared_ptr<save_download::DownloadServices> downloads_ = std::make_shared<save_download::DownloadServices>();
};

TEST_F(SetupTest, ManagesTheAuthorityProbesOnceStartsTheWatcherAndFitsTheMainWindow) {
  // The work area is 40 pixels lower than the monitor, so a fit by full height would give 720 and
  // not 693.33….
  windows_.set_monitors(platform::Monitor{"", {0, 0}, {1920, 1080}, {0, 0}, {1920, 1040}, 1.5}, std::nullopt);
  ASSERT_TRUE(run_setup().ok());
  EXPECT_EQ(asked_identifier_, "com.qiro.desk");
  auto authority = state_.find<desktop_state::DesktopStateAuthority>();
  ASSERT_TRUE(authority);
  EXPECT_TRUE(state_.find<notification_storage::NotificationServices>());
  EXPECT_TRUE(state_.find<refresh_leases::RefreshLeaseRegistry>());
  auto updates = state_.find<self_update::UpdateService>();
  ASSERT_TRUE(updates);
  // This process's own arguments, without the program, reach the installer's command line.
  const auto command_line = process_command_line();
  // Guards the `begin() + 1` below, which would be undefined on an empty list.
  ASSERT_FALSE(command_line.empty());
  EXPECT_EQ(updates->process_arguments(), std::vector<std::string>(command_line.begin() + 1, command_line.end()));
  EXPECT_EQ(probe_->calls(), 1u);
  EXPECT_EQ(watchers_, 1);
  // 1920 × 1040 at 1.5 is 1280 × 693.33… logical pixels, not rounded.
  EXPECT_DOUBLE_EQ(windows_.window("main").width, 1280);
  EXPECT_DOUBLE_EQ(windows_.window("main").height, 1040 / 1.5);
  const auto& calls = windows_.calls();
  // The window has to be centred after it has its new size, since the position depends on it; the
  // test asks for the two calls directly after each other.
  const auto size = std::find(calls.begin(), calls.end(), "set_size main");
  ASSERT_NE(size, calls.end());
  EXPECT_EQ(*(size + 1), "center main");
  // The probe found nothing, so only the main window's first record went out.
  EXPECT_EQ(event_types(), (std::vector<std::string>{"notification-service main-window"}));
  // The hook's last step copied the window's state into the authority, so a snapshot is already
  // right before any window event.
  EXPECT_EQ(authority->desktop_state_snapshot().main_window, (desktop_state::MainWindowState{true, false, true}));
}

TEST_F(SetupTest, ALockedDesktopAtStartSendsTheFirstLockEvent) {
  // Set before the hook runs, so its first probe sees a change from Unknown to Locked. That event
  // precedes the main-window one because the window state is copied last.
  probe_->set_state(platform::LockState::Locked);
  ASSERT_TRUE(run_setup().ok());
  EXPECT_EQ(event_types(), (std::vector<std::string>{"notification-service lock-state", "notification-service main-window"}));
  EXPECT_EQ(events_.events()[0].payload.dump(), R"({"state":"locked","type":"lock-state","version":1})");
}

TEST_F(SetupTest, FitFallsBackToThePrimaryMonitorThenToTheConfiguredSize) {
  // With no current monitor the primary one is used. Its work area of 3840 × 2100 at scale 1
  // exceeds the configured size on both sides, so 1440 × 760 is the result.
  windows_.set_monitors(std::nullopt, platform::Monitor{"", {0, 0}, {3840, 2160}, {0, 0}, {3840, 2100}, 1});
  ASSERT_TRUE(run_setup().ok());
  EXPECT_EQ(windows_.window("main").width, 1440);
  EXPECT_EQ(windows_.window("main").height, 760);

  // This window system is given no monitor at all. The width of 10 makes sure that the 1440 below
  // was set by the fit and was not there before.
  platform::FakeWindowSystem bare;
  ASSERT_TRUE(bare.create_window(testing::page_spec("main")).ok());
  bare.window("main").width = 10;
  ManagedState state;
  App app{*context_, state, bare, events_};
  fit_main_window_to_monitor(app);
  EXPECT_EQ(bare.window("main").width, 1440);
  EXPECT_EQ(bare.window("main").height, 760);
}

TEST_F(SetupTest, AnIdentifierThatCannotNameTheCredentialServiceFailsBeforeAnyService) {
  // A slash, a leading space, a colon and a name one character too long: each breaks the
  // identifier rule in its own way. The data folder is found in every round, so the identifier
  // check is what stops the hook.
  for (const std::string& identifier : {std::string("com/qiro"), std::string(" com.qiro.desk"), std::string("a:b"),
                                       std::string(256, 'a')}) {
    context_->identity.identifier = identifier;
    auto result = run_setup();
    ASSERT_FALSE(result.ok()) << identifier;
    EXPECT_EQ(result.error().kind, SetupError::InvalidServiceIdentifier);
    EXPECT_EQ(result.error().text, "invalid desktop application identifier");
  }
  // All four runs shared `state_`, so an authority left by any of them would be found here.
  EXPECT_FALSE(state_.find<desktop_state::DesktopStateAuthority>());
  EXPECT_EQ(watchers_, 0);
  // The limit from the other side: 255 characters pass where 256 failed.
  context_->identity.identifier = std::string(255, 'a');
  EXPECT_TRUE(run_setup().ok());
}

TEST_F(SetupTest, MakesTheTrayIconAndManagesTheTrayAndTheDownloads) {
  ASSERT_TRUE(run_setup().ok());
  EXPECT_EQ(tray_identifier_, "com.qiro.desk");
  // The tray is looked up by its interface type and must be the very object the environment made.
  EXPECT_EQ(state_.find<platform::TrayHost>(), trays_);
  EXPECT_EQ(state_.find<save_download::DownloadServices>(), downloads_);
  ASSERT_EQ(trays_->specs().size(), 1u);
  const platform::TrayIconSpec& spec = trays_->specs()[0];
  EXPECT_EQ(spec.id, "main-tray");
  EXPECT_EQ(spec.tooltip, "QiroDesk");
  // With both end iterators given, `std::equal` also compares the lengths, so a truncated icon
  // would fail.
  EXPECT_TRUE(std::equal(spec.image_png.begin(), spec.image_png.end(), context_->default_window_icon.begin(),
                         context_->default_window_icon.end()));
  ASSERT_EQ(spec.menu.items.size(), 3u);
  EXPECT_TRUE(spec.menu.right_to_left);

  // The tray's quit reaches the authority and the application.
  trays_->icons()[0]->choose("quit");
  EXPECT_TRUE(state_.find<desktop_state::DesktopStateAuthority>()->desktop_state_snapshot().explicit_quit);
  EXPECT_EQ(event_types().back(), "notification-service explicit-quit");
  EXPECT_EQ(events_.exit_codes(), std::vector<int>{0});
}

TEST_F(SetupTest, ATrayThatCannotBeMadeFailsTheHook) {
  // The fake's own message must come through unchanged as the error text.
  trays_->fail_next_create("no tray on this desktop");
  auto result = run_setup();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, SetupError::TrayUnavailable);
  EXPECT_EQ(result.error().text, "no tray on this desktop");
}

TEST_F(SetupTest, WithoutADataFolderTheHookFails) {
  data_folder_.reset();
  auto result = run_setup();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, SetupError::NoDataFolder);
}

TEST_F(SetupTest, AWatcherThatCannotStartIsFatal) {
  watcher_starts_ = false;
  // The hook ends the process here and returns no error, so the run happens in a child process,
  // which must exit with code 101 and print this text.
  EXPECT_EXIT((void)run_setup(), ::testing::ExitedWithCode(101), "unable to start the desktop state watcher");
}

TEST_F(SetupTest, WithoutAMainWindowNothingIsFittedOrRecorded) {
  // Without the window the fit returns early and there is no state to copy. The probe reports
  // Unknown as well, so no event is left to send, and the hook still succeeds.
  ASSERT_TRUE(windows_.destroy("main").ok());
  ASSERT_TRUE(run_setup().ok());
  EXPECT_TRUE(events_.events().empty());
}

}  // namespace
}  // namespace qiro::lib

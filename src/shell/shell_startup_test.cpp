/*
 * Checks the run-event handler, the second-launch handler and the context thread without starting
 * an event loop. The first two work on fake windows and a real authority whose notifier writes to
 * a recording host, so the events sent show what changed. The context tests start real threads and
 * measure the stack from inside.
 */
#include "shell_startup.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

#include "desktop_state_authority.h"
#include "desktop_state_notifier.h"
#include "host_running_app_fake.h"
#include "host_test_support.h"
#include "platform_lock_probe_fake.h"

namespace qiro::lib {
namespace {

class RunEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(windows_.create_window(testing::page_spec("main")).ok());
    state_.manage(std::make_shared<desktop_state::DesktopStateAuthority>(
        probe_, std::make_shared<desktop_state::HostDesktopStateNotifier>(events_)));
  }
  std::vector<std::string> types() const {
    std::vector<std::string> out;
    for (const auto& e : events_.events()) out.push_back(e.payload.value("type", ""));
    return out;
  }

  platform::FakeWindowSystem windows_;
  RecordingHostApp events_;
  ManagedState state_;
  // Unlocked differs from the authority's initial Unknown, so the first resume has a lock change
  // to report.
  std::shared_ptr<platform::FakeLockStateProbe> probe_ = std::make_shared<platform::FakeLockStateProbe>(platform::LockState::Unlocked);
  // Declared last because it is built from the members above.
  App app_{testing::real_context(), state_, windows_, events_};
};

TEST_F(RunEventTest, OnlyAResumeActsAndItReportsOnlyChanges) {
  for (RunEvent event : {RunEvent::Ready, RunEvent::ExitRequested, RunEvent::Exit}) handle_run_event(app_, event);
  EXPECT_EQ(probe_->calls(), 0u);
  EXPECT_TRUE(events_.events().empty());

  handle_run_event(app_, RunEvent::Resumed);
  EXPECT_EQ(probe_->calls(), 1u);
  // Power was already active: no power event; the lock and the main window changed.
  EXPECT_EQ(types(), (std::vector<std::string>{"lock-state", "main-window"}));
  // The second resume finds the same lock and window state, so the count stays at two.
  handle_run_event(app_, RunEvent::Resumed);
  EXPECT_EQ(types().size(), 2u);
}

TEST_F(RunEventTest, ASecondLaunchShowsTheMainWindowWhateverItCarries) {
  // Hidden and minimized first, so that showing the window has both to undo.
  ASSERT_TRUE(windows_.hide("main").ok());
  windows_.window("main").minimized = true;
  handle_second_instance(app_, {"/usr/bin/qirodesk", "/tmp/some file.txt", "--flag"}, "/home/user");
  EXPECT_TRUE(windows_.window("main").visible);
  EXPECT_FALSE(windows_.window("main").minimized);
  EXPECT_TRUE(windows_.window("main").focused);
  // Showing, restoring and focusing the window are reported as one event with the final state.
  ASSERT_EQ(types(), (std::vector<std::string>{"main-window"}));
  EXPECT_EQ(events_.events()[0].payload.dump(),
            R"({"focused":true,"minimized":false,"type":"main-window","version":1,"visible":true})");
}

TEST(ContextThread, BuildsTheConfigurationOnAThreadOfItsOwnWithAnEightMiBStack) {
  const auto context = build_context_on_thread(config::embedded_assets());
  EXPECT_EQ(context.identity.identifier, "com.qiro.desk");
  EXPECT_EQ(context.windows.size(), 2u);
  // The context points at the given assets and does not copy them, so they must outlive it.
  EXPECT_EQ(context.assets, &config::embedded_assets());

  std::thread::id builder;
  std::size_t stack = 0;
  // The thread is joined before this call returns, so the captured locals can be read afterwards
  // without a lock.
  const auto built = run_on_context_thread([&] {
    builder = std::this_thread::get_id();
    pthread_attr_t attributes;
    // If the attributes cannot be read, `stack` stays 0 and the size check below fails.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      (void)pthread_attr_getstacksize(&attributes, &stack);
      pthread_attr_destroy(&attributes);
    }
    return config::build_generated_context(config::embedded_assets());
  });
  // A default id belongs to no thread, so this shows that the lambda ran.
  EXPECT_NE(builder, std::thread::id());
  EXPECT_NE(builder, std::this_thread::get_id());
  // At least, not exactly: the system may give a thread more than was asked for.
  EXPECT_GE(stack, kContextThreadStack);
  EXPECT_EQ(kContextThreadStack, 8u * 1024 * 1024);
  EXPECT_EQ(built.identity.identifier, "com.qiro.desk");
}

}  // namespace
}  // namespace qiro::lib

/*
 * Drives the authority through a fake probe and a notifier that records payloads, then checks
 * which calls produced an event and what the snapshot holds afterwards. Further tests put the real
 * notifier, the read command and the watcher on top of the same authority. Tests that could hang
 * on a held lock or an endless thread move the blocking call to another thread and wait with a
 * limit, so a deadlock is reported as a failure.
 */
#include "desktop_state_authority.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "desktop_state_commands.h"
#include "desktop_state_notifier.h"
#include "desktop_state_watcher.h"
#include "host_running_app_fake.h"
#include "host_managed_state.h"
#include "platform_lock_probe_fake.h"

namespace qiro::desktop_state {
namespace {

using namespace std::chrono_literals;

// Runs the work on its own thread; false when it has not finished in time (a deadlock). The
// thread is left behind then, holding what it captured.
bool finishes_within(std::function<void()> work, std::chrono::milliseconds limit) {
  // Shared with the thread, because after a timeout this function returns while the thread may
  // still come to set the promise.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([work = std::move(work), done] {
    work();
    // Reached only when the work returns, so a deadlocked call leaves the future unready and the
    // wait below runs into its limit.
    done->set_value();
  }).detach();
  return finished.wait_for(limit) == std::future_status::ready;
}

class RecordingNotifier final : public DesktopStateNotifier {
 public:
  // Runs inside notify, before the change is recorded.
  std::function<void(const DesktopStateChange&)> on_notify;

  void notify(const DesktopStateChange& change) override {
    // Called before mutex_ is taken, since the callback may cause a nested notify on this thread,
    // which would lock the same mutex twice. A nested change is therefore recorded ahead of the
    // one that caused it. The callback itself is read without a lock, so set it before any change
    // is made.
    if (on_notify) on_notify(change);
    std::lock_guard lock(mutex_);
    // Keeps the JSON payload rather than the variant, so tests compare the content that listeners
    // would receive.
    changes_.push_back(desktop_state_event_payload(change));
  }
  [[nodiscard]] std::vector<nlohmann::json> changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> changes_;
};

nlohmann::json lock_event(const char* state) { return {{"state", state}, {"type", "lock-state"}, {"version", 1}}; }

class DesktopStateAuthorityTest : public ::testing::Test {
 protected:
  std::shared_ptr<platform::FakeLockStateProbe> probe = std::make_shared<platform::FakeLockStateProbe>();
  std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
  // Declared last because members are initialised in declaration order and this one uses the probe
  // and the notifier.
  std::shared_ptr<DesktopStateAuthority> authority = std::make_shared<DesktopStateAuthority>(probe, notifier);
};

TEST_F(DesktopStateAuthorityTest, StartsUnknownInactiveWindowNoQuitAndHasNotProbed) {
  EXPECT_EQ(authority->desktop_state_snapshot(), DesktopStateSnapshot{});
  EXPECT_EQ(probe->calls(), 0u);
  EXPECT_TRUE(notifier->changes().empty());
}

TEST_F(DesktopStateAuthorityTest, LockProbesNotifyOnlyChanges) {
  probe->set_state(platform::LockState::Locked);
  authority->refresh_lock_state();
  // The second probe finds Locked already stored and stays silent. The same happens after the
  // switch to Unlocked, so four probes give two events.
  authority->refresh_lock_state();
  probe->set_state(platform::LockState::Unlocked);
  authority->refresh_lock_state();
  authority->refresh_lock_state();
  EXPECT_EQ(notifier->changes(), (std::vector{lock_event("locked"), lock_event("unlocked")}));
  EXPECT_EQ(authority->desktop_state_snapshot().lock_state, platform::LockState::Unlocked);
  EXPECT_EQ(probe->calls(), 4u);
}

TEST_F(DesktopStateAuthorityTest, AProbeThatFailsRecordsUnknown) {
  authority->refresh_lock_state();  // unlocked
  probe->fail_next_call();
  // The failed probe comes back as Unknown, which differs from the stored Unlocked and so counts
  // as a change like any other.
  authority->refresh_lock_state();
  EXPECT_EQ(notifier->changes(), (std::vector{lock_event("unlocked"), lock_event("unknown")}));
  EXPECT_EQ(authority->desktop_state_snapshot().lock_state, platform::LockState::Unknown);
}

TEST_F(DesktopStateAuthorityTest, FirstProbeAnsweringUnknownSendsNothing) {
  // Unknown is also the starting value, so the comparison finds nothing new.
  probe->set_state(platform::LockState::Unknown);
  authority->refresh_lock_state();
  EXPECT_TRUE(notifier->changes().empty());
}

TEST_F(DesktopStateAuthorityTest, MainWindowRecordNotifiesAllThreeOnAnyChange) {
  authority->set_main_window_state(false, false, false);  // as it starts
  // Of the four calls, the first repeats the starting value and the third repeats the second. Only
  // this one and the last, where just the focus differs, notify.
  authority->set_main_window_state(true, false, true);
  authority->set_main_window_state(true, false, true);
  authority->set_main_window_state(true, false, false);
  const std::vector<nlohmann::json> expected = {
      {{"focused", true}, {"minimized", false}, {"type", "main-window"}, {"version", 1}, {"visible", true}},
      {{"focused", false}, {"minimized", false}, {"type", "main-window"}, {"version", 1}, {"visible", true}},
  };
  EXPECT_EQ(notifier->changes(), expected);
  EXPECT_EQ(authority->desktop_state_snapshot().main_window, (MainWindowState{true, false, false}));
}

TEST_F(DesktopStateAuthorityTest, ExplicitQuitIsNotifiedOnceAndStays) {
  authority->mark_explicit_quit();
  authority->mark_explicit_quit();
  EXPECT_EQ(notifier->changes(), (std::vector<nlohmann::json>{{{"type", "explicit-quit"}, {"version", 1}}}));
  EXPECT_TRUE(authority->desktop_state_snapshot().explicit_quit);
}

TEST_F(DesktopStateAuthorityTest, PowerStateNotifiesOnlyAChange) {
  // Active is the starting value, so this first call is no change.
  authority->set_power_state(PowerState::Active);
  EXPECT_TRUE(notifier->changes().empty());
  authority->set_power_state(PowerState::Suspended);
  authority->set_power_state(PowerState::Active);
  const std::vector<nlohmann::json> expected = {
      {{"state", "suspended"}, {"type", "power-state"}, {"version", 1}},
      {{"state", "active"}, {"type", "power-state"}, {"version", 1}},
  };
  EXPECT_EQ(notifier->changes(), expected);
}

TEST_F(DesktopStateAuthorityTest, NotifierRunsAfterTheLockIsReleasedAndSeesTheNewValue) {
  // Another thread reads the authority while the notifier runs: it can only finish if the
  // lock is free at that moment.
  std::vector<bool> other_thread_could_read;
  std::vector<DesktopStateSnapshot> seen;
  notifier->on_notify = [&](const DesktopStateChange&) {
    // Owned jointly with the reading thread, which would outlive this callback if the lock were
    // held and the wait timed out.
    auto read = std::make_shared<std::promise<DesktopStateSnapshot>>();
    std::future<DesktopStateSnapshot> result = read->get_future();
    std::thread([authority = authority, read] { read->set_value(authority->desktop_state_snapshot()); }).detach();
    const bool ready = result.wait_for(2s) == std::future_status::ready;
    other_thread_could_read.push_back(ready);
    // Asking an unready future for its value would block here for as long as the lock is held, so
    // get is called only after a successful wait.
    if (ready) seen.push_back(result.get());
  };
  probe->set_state(platform::LockState::Locked);
  authority->refresh_lock_state();
  authority->set_main_window_state(true, true, false);
  authority->set_power_state(PowerState::Suspended);
  authority->mark_explicit_quit();

  EXPECT_EQ(other_thread_could_read, (std::vector<bool>{true, true, true, true}));
  // Stops the test on a short list, since the lines below index four entries.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].lock_state, platform::LockState::Locked);
  EXPECT_EQ(seen[1].main_window, (MainWindowState{true, true, false}));
  EXPECT_EQ(seen[2].power_state, PowerState::Suspended);
  EXPECT_TRUE(seen[3].explicit_quit);
}

TEST_F(DesktopStateAuthorityTest, NotifierThatCallsBackIntoTheAuthorityDoesNotDeadlock) {
  // The authority owns the notifier, and the notifier owns this callback. Capturing a shared_ptr
  // would close that circle and keep all of them alive after the test.
  notifier->on_notify = [authority = std::weak_ptr(authority)](const DesktopStateChange&) {
    auto self = authority.lock();
    (void)self->desktop_state_snapshot();
    // This sends a notification of its own, which enters the callback again. The inner call finds
    // the quit already set and returns without notifying, so the recursion ends after one level
    // and leaves two records: the quit and the window change.
    self->mark_explicit_quit();  // a change from inside a notification
  };
  const bool finished = finishes_within([authority = authority] { authority->set_main_window_state(true, false, false); }, 2s);
  ASSERT_TRUE(finished) << "the notifier was called with the lock held";
  EXPECT_EQ(notifier->changes().size(), 2u);
  EXPECT_TRUE(authority->desktop_state_snapshot().explicit_quit);
}

TEST_F(DesktopStateAuthorityTest, RacingWritersOfTheSameValueNotifyOnce) {
  std::vector<std::thread> writers;
  // Eight threads with 500 rounds make 4000 calls of each setter, all with the same values. Only
  // the first store of each is a change, hence two events in total.
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([this] {
      for (int round = 0; round < 500; ++round) {
        authority->set_main_window_state(true, false, true);
        authority->mark_explicit_quit();
      }
    });
  }
  // All writers must have ended before the count is read, or a late event could be missed.
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(notifier->changes().size(), 2u);
}

TEST(HostDesktopStateNotifierTest, SendsEachChangeToTheServiceWindowOnly) {
  lib::RecordingHostApp app;
  auto authority = std::make_shared<DesktopStateAuthority>(
      std::make_shared<platform::FakeLockStateProbe>(platform::LockState::Locked),
      std::make_shared<HostDesktopStateNotifier>(app));
  authority->refresh_lock_state();
  authority->set_main_window_state(true, false, false);
  authority->mark_explicit_quit();

  const auto events = app.events();
  ASSERT_EQ(events.size(), 3u);
  for (const auto& event : events) {
    EXPECT_EQ(event.label, "notification-service");
    EXPECT_EQ(event.event, "qiro:desktop-state");
  }
  // Comparing the dumped text pins the key order as well as the values.
  EXPECT_EQ(events[0].payload.dump(), R"({"state":"locked","type":"lock-state","version":1})");
  EXPECT_EQ(events[1].payload.dump(),
            R"({"focused":false,"minimized":false,"type":"main-window","version":1,"visible":true})");
  EXPECT_EQ(events[2].payload.dump(), R"({"type":"explicit-quit","version":1})");
}

TEST_F(DesktopStateAuthorityTest, ReadDesktopStateProbesFirstSoAChangeIsSentBeforeTheReply) {
  authority->set_main_window_state(true, false, false);
  // The authority has not probed yet and still holds Unknown, so Locked in the reply can only come
  // from a probe made by the read itself.
  probe->set_state(platform::LockState::Locked);
  auto reply = read_desktop_state(*authority);
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.value().dump(),
            R"({"lockState":"locked","mainWindow":{"visible":true,"minimized":false,"focused":false},)"
            R"("powerState":"active","explicitQuit":false})");
  // The window change was recorded first, so the last entry must be the event the read caused.
  EXPECT_EQ(notifier->changes().back(), lock_event("locked"));

  // Nothing changed: the same snapshot and no further event.
  const std::size_t events_before = notifier->changes().size();
  auto again = read_desktop_state(*authority);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), reply.value());
  EXPECT_EQ(notifier->changes().size(), events_before);
}

TEST_F(DesktopStateAuthorityTest, WatcherReprobesUntilExplicitQuit) {
  std::thread watcher(run_desktop_state_watcher, authority, 5ms);
  probe->set_state(platform::LockState::Locked);
  // Polls up to a deadline instead of sleeping a fixed time. The watcher's first probe may run
  // before the fake is switched to Locked, in which case a later round picks it up.
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (authority->desktop_state_snapshot().lock_state != platform::LockState::Locked &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(authority->desktop_state_snapshot().lock_state, platform::LockState::Locked);

  authority->mark_explicit_quit();
  // A join has no time limit, so it runs in a task whose future can be waited on for two seconds.
  auto joined = std::async(std::launch::async, [&watcher] { watcher.join(); });
  ASSERT_EQ(joined.wait_for(2s), std::future_status::ready) << "the watcher did not end after the quit";
  const std::size_t calls = probe->calls();
  // Six periods of 5 ms: a watcher that was still running would have probed again by now.
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(probe->calls(), calls);
}

TEST_F(DesktopStateAuthorityTest, WatcherSleepsBeforeItsFirstLookAndEndsAtOnceAfterAnEarlierQuit) {
  authority->mark_explicit_quit();
  // Runs on the test's own thread and returns after one 1 ms sleep, because the quit is checked
  // between the sleep and the probe.
  run_desktop_state_watcher(authority, 1ms);
  EXPECT_EQ(probe->calls(), 0u);
}

TEST(DesktopStateWatcherTest, StartsOnlyOverAManagedAuthority) {
  lib::ManagedState state;
  // Nothing is managed yet, so the lookup finds no authority and no thread is started.
  EXPECT_FALSE(start_desktop_state_watcher(state, 1ms));

  auto probe = std::make_shared<platform::FakeLockStateProbe>(platform::LockState::Locked);
  auto authority = std::make_shared<DesktopStateAuthority>(probe, std::make_shared<RecordingNotifier>());
  state.manage(authority);
  ASSERT_TRUE(start_desktop_state_watcher(state, 1ms));
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (probe->calls() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_GT(probe->calls(), 0u);
  authority->mark_explicit_quit();  // lets the detached thread end
}

}  // namespace
}  // namespace qiro::desktop_state

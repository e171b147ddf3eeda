// A notification shown through libnotify reaches a real notification daemon (dunst) on the
// desktop session's bus, and is read back from the daemon's history over D-Bus.
#include "platform_desktop_notifier_linux.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

namespace qiro::platform {
namespace {

constexpr const char* kNotificationsName = "org.freedesktop.Notifications";

// Asks the bus itself, not the notification service, so the question does not start a daemon. No
// reply within a second counts as no owner.
bool name_has_owner(GDBusConnection* bus) {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "NameHasOwner", g_variant_new("(s)", kNotificationsName), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// Waits for the command to end and returns its standard output, or an empty string if it could not
// be started. The exit status is not examined.
std::string run(const char* command_line) {
  gchar* out = nullptr;
  gint status = 0;
  if (!g_spawn_command_line_sync(command_line, &out, nullptr, &status, nullptr)) return {};
  std::string text = out == nullptr ? "" : out;
  g_free(out);
  return text;
}

// Uses the notification daemon already on the bus, or starts dunst for the test. daemon_ stays 0
// when the daemon is not ours, so TearDown leaves a foreign one running.
class DesktopNotifierLinuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (g_getenv("DISPLAY") == nullptr || g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "needs the desktop session";
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus_, nullptr);
    if (!name_has_owner(bus_)) {
      gchar* argv[] = {const_cast<gchar*>("dunst"), const_cast<gchar*>("-config"), const_cast<gchar*>("/dev/null"), nullptr};
      // Without DO_NOT_REAP_CHILD the process would not be left for waitpid in TearDown to
      // collect.
      const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                  G_SPAWN_STDERR_TO_DEV_NULL);
      ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, &daemon_, nullptr));
    }
    // Spawning returns before dunst has claimed its name, so poll up to 100 times, 50 ms apart:
    // about five seconds.
    for (int i = 0; i < 100 && !name_has_owner(bus_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(name_has_owner(bus_)) << "no notification daemon came up";
  }

  // GoogleTest calls this even when SetUp skipped or failed, so both members may still hold their
  // initial values.
  void TearDown() override {
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
    if (bus_ != nullptr) g_object_unref(bus_);
  }

  GDBusConnection* bus_ = nullptr;
  GPid daemon_ = 0;
};

TEST_F(DesktopNotifierLinuxTest, ANotificationReachesTheDaemonWithItsTitleAndBody) {
  LibnotifyDesktopNotifier notifier("QiroDesk");
  auto granted = notifier.permission_granted();
  ASSERT_TRUE(granted.ok());
  EXPECT_TRUE(granted.value());

  ASSERT_TRUE(notifier.notify({"شرکت نمونه", "سارا: جلسه ساعت ده", ""}).ok());
  // Closed notifications move into the daemon's history, which it hands out over D-Bus.
  std::string history;
  // Waits for the body only; title and sender are checked once it has appeared. After 50 rounds
  // the loop gives up and the checks below print the last history read.
  for (int i = 0; i < 50 && history.find("سارا: جلسه ساعت ده") == std::string::npos; ++i) {
    run("dunstctl close-all");
    history = run("dunstctl history");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(history.find("شرکت نمونه"), std::string::npos) << history;
  EXPECT_NE(history.find("سارا: جلسه ساعت ده"), std::string::npos) << history;
  EXPECT_NE(history.find("QiroDesk"), std::string::npos) << history;
}

}  // namespace
}  // namespace qiro::platform

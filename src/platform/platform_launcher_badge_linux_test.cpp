#include "platform_launcher_badge_linux.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace qiro::platform {
namespace {

struct Update {
  std::string app_uri;
  std::int64_t count = -1;
  bool visible = false;
};

// Listens on the session bus as a dock would.
class DockListener {
 public:
  DockListener() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus_ == nullptr) return;
    subscription_ = g_dbus_connection_signal_subscribe(bus_, nullptr, "com.canonical.Unity.LauncherEntry", "Update",
                                                       nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &DockListener::on_signal,
                                                       this, nullptr);
  }
  ~DockListener() {
    if (bus_ == nullptr) return;
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_object_unref(bus_);
  }
  [[nodiscard]] bool connected() const { return bus_ != nullptr; }

  std::vector<Update> wait_for(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (updates_.size() < count && std::chrono::steady_clock::now() < deadline) {
      g_main_context_iteration(nullptr, FALSE);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return updates_;
  }

 private:
  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer data) {
    Update update;
    const gchar* uri = nullptr;
    GVariant* properties = nullptr;
    g_variant_get(parameters, "(&s@a{sv})", &uri, &properties);
    update.app_uri = uri;
    g_variant_lookup(properties, "count", "x", &update.count);
    gboolean visible = FALSE;
    g_variant_lookup(properties, "count-visible", "b", &visible);
    update.visible = visible;
    g_variant_unref(properties);
    static_cast<DockListener*>(data)->updates_.push_back(update);
  }

  GDBusConnection* bus_ = nullptr;
  guint subscription_ = 0;
  std::vector<Update> updates_;
};

std::vector<std::uint8_t> png_bytes() {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 32);
  gdk_pixbuf_fill(pixbuf, 0xdc2626ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

TEST(LinuxLauncherBadge, CountReachesTheDockAsLauncherEntryUpdates) {
  DockListener dock;
  ASSERT_TRUE(dock.connected()) << "needs the session bus of the desktop session wrapper";
  LinuxLauncherBadge badge("com.qiro.desk.desktop");
  ASSERT_TRUE(badge.set_count(7).ok());
  ASSERT_TRUE(badge.set_count(0).ok());
  ASSERT_TRUE(badge.set_count(std::nullopt).ok());
  auto updates = dock.wait_for(3);
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_EQ(updates[0].app_uri, "application://com.qiro.desk.desktop");
  EXPECT_EQ(updates[0].count, 7);
  EXPECT_TRUE(updates[0].visible);
  EXPECT_EQ(updates[1].count, 0);
  EXPECT_FALSE(updates[1].visible);
  EXPECT_FALSE(updates[2].visible);
}

TEST(LinuxLauncherBadge, OverlayKeepsADecodablePngAndRefusesOtherBytes) {
  LinuxLauncherBadge badge("com.qiro.desk.desktop");
  const auto png = png_bytes();
  ASSERT_TRUE(badge.set_overlay_icon(std::span<const std::uint8_t>(png)).ok());
  EXPECT_EQ(badge.overlay_icon(), png);
  const std::vector<std::uint8_t> broken(png.begin(), png.begin() + 20);
  auto refused = badge.set_overlay_icon(std::span<const std::uint8_t>(broken));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, PlatformError::InvalidInput);
  EXPECT_EQ(badge.overlay_icon(), png);  // the last good image stays
  ASSERT_TRUE(badge.set_overlay_icon(std::nullopt).ok());
  EXPECT_TRUE(badge.overlay_icon().empty());
}

}  // namespace
}  // namespace qiro::platform

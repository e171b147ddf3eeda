#include "platform_launcher_badge_linux.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include "platform_gobject.h"

namespace qiro::platform {

namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kObjectPath = "/com/qiro/desk/LauncherEntry";

bool decodes_as_png(std::span<const std::uint8_t> bytes) {
  GObjectRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return false;
  GError* raw_error = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &raw_error);
  GErrorRef write_error(raw_error);
  raw_error = nullptr;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), &raw_error);
  GErrorRef close_error(raw_error);
  return written && closed && gdk_pixbuf_loader_get_pixbuf(loader.get()) != nullptr;
}

}  // namespace

class LinuxLauncherBadge::Private {
 public:
  // The session bus, connected on first use; nullptr when there is none.
  GDBusConnection* bus(std::string& error) {
    if (!bus_) {
      GError* raw_error = nullptr;
      bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
      GErrorRef failure(raw_error);
      if (!bus_) error = error_text(failure.get(), "no session bus");
    }
    return bus_.get();
  }

 private:
  GObjectRef<GDBusConnection> bus_;
};

LinuxLauncherBadge::LinuxLauncherBadge(std::string desktop_id)
    : private_(std::make_unique<Private>()), app_uri_("application://" + std::move(desktop_id)) {}

LinuxLauncherBadge::~LinuxLauncherBadge() = default;

PlatformResult<Done> LinuxLauncherBadge::set_count(std::optional<std::int64_t> count) {
  std::string failure;
  GDBusConnection* bus = private_->bus(failure);
  if (bus == nullptr) return platform_error(PlatformError::Unavailable, "cannot show the badge: " + failure);

  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count && *count > 0));
  GError* raw_error = nullptr;
  const bool sent = g_dbus_connection_emit_signal(bus, nullptr, kObjectPath, kInterface, "Update",
                                                  g_variant_new("(sa{sv})", app_uri_.c_str(), &properties),
                                                  &raw_error);
  GErrorRef error(raw_error);
  if (!sent) return platform_error(PlatformError::Failed, "cannot show the badge: " + error_text(error.get(), "not sent"));
  return Done{};
}

PlatformResult<Done> LinuxLauncherBadge::set_overlay_icon(std::optional<std::span<const std::uint8_t>> png) {
  if (!png) {
    overlay_.clear();
    return Done{};
  }
  if (png->empty() || !decodes_as_png(*png)) {
    return platform_error(PlatformError::InvalidInput, "the overlay icon is not a PNG image");
  }
  overlay_.assign(png->begin(), png->end());
  return Done{};
}

}  // namespace qiro::platform

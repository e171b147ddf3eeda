#include "platform_file_opener_linux.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace qiro::platform {

namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr const char* kFileManagerInterface = "org.freedesktop.FileManager1";

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GStringRef = std::unique_ptr<gchar, GFree>;

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorRef = std::unique_ptr<GError, GErrorFree>;

struct GVariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};

FileOpenerResult failure(std::string text) {
  return base::Error<FileOpenerError>{FileOpenerError::Failed, std::move(text)};
}

FileOpenerResult failure(const GErrorRef& error) { return failure(error ? error->message : "the opener failed"); }

// file:// URI with every byte that needs it escaped; no shell ever sees the path.
GStringRef file_uri(const std::filesystem::path& path, GErrorRef& error) {
  GError* raw = nullptr;
  GStringRef uri(g_filename_to_uri(path.c_str(), nullptr, &raw));
  error.reset(raw);
  return uri;
}

FileOpenerResult launch_default(const std::filesystem::path& path) {
  GErrorRef error;
  GStringRef uri = file_uri(path, error);
  if (!uri) return failure(error);
  GError* raw = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw);
  error.reset(raw);
  if (!launched) return failure(error);
  return FileOpened{};
}

}  // namespace

FileOpenerResult LinuxFileOpener::open_file(const std::filesystem::path& path) { return launch_default(path); }

FileOpenerResult LinuxFileOpener::show_folder(const std::filesystem::path& path) {
  GErrorRef error;
  GStringRef uri = file_uri(path, error);
  if (!uri) return failure(error);

  GError* raw = nullptr;
  std::unique_ptr<GDBusConnection, GObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  error.reset(raw);
  if (bus) {
    const gchar* uris[] = {uri.get(), nullptr};
    raw = nullptr;
    std::unique_ptr<GVariant, GVariantUnref> reply(g_dbus_connection_call_sync(
        bus.get(), kFileManagerName, kFileManagerPath, kFileManagerInterface, "ShowItems",
        g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
        static_cast<gint>(file_manager_timeout_.count()), nullptr, &raw));
    error.reset(raw);
    if (reply) return FileOpened{};
  }
  // No file manager that selects items: open the folder itself.
  return launch_default(path);
}

}  // namespace qiro::platform

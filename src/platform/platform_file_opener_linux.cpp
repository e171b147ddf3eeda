/*
 * Opens files and folders through GIO, turning each path into a file URI first. Files go straight
 * to the default handler. Folders are first offered to the file manager over D-Bus, and go to the
 * default handler if that attempt brings no reply. Only a failed URI conversion or a failed
 * default launch reaches the caller as an error.
 */
#include "platform_file_opener_linux.h"

#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform_gobject.h"

namespace qiro::platform {

namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr const char* kFileManagerInterface = "org.freedesktop.FileManager1";

FileOpenerResult failure(const GErrorRef& error) {
  return base::Error<FileOpenerError>{FileOpenerError::Failed, error_text(error.get(), "the opener failed")};
}

// file:// URI with every byte that needs it escaped; no shell ever sees the path.
GCharRef file_uri(const std::filesystem::path& path, GErrorRef& error) {
  GError* raw = nullptr;
  GCharRef uri(g_filename_to_uri(path.c_str(), nullptr, &raw));
  error.reset(raw);
  return uri;
}

FileOpenerResult launch_default(const std::filesystem::path& path) {
  GErrorRef error;
  GCharRef uri = file_uri(path, error);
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
  GCharRef uri = file_uri(path, error);
  if (!uri) return failure(error);

  GError* raw = nullptr;
  GObjectRef<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  // A missing session bus is not reported: the null connection skips the D-Bus attempt.
  error.reset(raw);
  if (bus) {
    // The "^as" format reads a C array up to its null entry, so the terminator is required.
    const gchar* uris[] = {uri.get(), nullptr};
    raw = nullptr;
    GVariantRef reply(g_dbus_connection_call_sync(
        bus.get(), kFileManagerName, kFileManagerPath, kFileManagerInterface, "ShowItems",
        g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
        static_cast<gint>(file_manager_timeout_.count()), nullptr, &raw));
    error.reset(raw);
    // Any reply means success. An error or a timeout falls through to the default handler, and its
    // text is dropped.
    if (reply) return FileOpened{};
  }
  // No file manager that selects items: open the folder itself.
  return launch_default(path);
}

}  // namespace qiro::platform

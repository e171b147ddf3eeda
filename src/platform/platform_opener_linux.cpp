/*
 * Hands the link to GIO and turns a failure into Unavailable or Failed.
 */
#include "platform_opener_linux.h"

#include <gio/gio.h>

#include <string>

#include "platform_gobject.h"

namespace qiro::platform {

PlatformResult<Done> LinuxUrlOpener::open_url(std::string_view url) {
  // GIO needs a NUL-terminated string, which a string_view does not promise.
  const std::string link(url);
  GError* raw_error = nullptr;
  if (!g_app_info_launch_default_for_uri(link.c_str(), nullptr, &raw_error)) {
    GErrorRef error(raw_error);
    // Only GIO's "not supported" error counts as a missing handler.
    const bool no_handler = error && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_SUPPORTED;
    return platform_error(no_handler ? PlatformError::Unavailable : PlatformError::Failed,
                          "cannot open the link: " + error_text(error.get(), "no handler answered"));
  }
  return Done{};
}

}  // namespace qiro::platform

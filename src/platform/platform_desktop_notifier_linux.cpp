/*
 * Shows notifications through libnotify, which is started on first use and not at construction.
 * Both public calls go through initialized(), which tries notify_init again on each call until it
 * succeeds. The destructor shuts libnotify down only if that start succeeded.
 */
#include "platform_desktop_notifier_linux.h"

#include <libnotify/notify.h>

#include "platform_gobject.h"

namespace qiro::platform {

LibnotifyDesktopNotifier::LibnotifyDesktopNotifier(std::string app_name) : app_name_(std::move(app_name)) {}

LibnotifyDesktopNotifier::~LibnotifyDesktopNotifier() {
  if (initialized_) notify_uninit();
}

bool LibnotifyDesktopNotifier::initialized() {
  if (!initialized_) initialized_ = notify_init(app_name_.c_str());
  return initialized_;
}

PlatformResult<bool> LibnotifyDesktopNotifier::permission_granted() {
  if (!initialized()) return false;
  // A service that answers with its capabilities is one that shows notifications.
  GList* capabilities = notify_get_server_caps();
  // Read before the list is freed. GLib's empty list is null, so a service that reports no
  // capabilities also counts as not answering.
  const bool answered = capabilities != nullptr;
  g_list_free_full(capabilities, g_free);
  return answered;
}

PlatformResult<Done> LibnotifyDesktopNotifier::notify(const SystemNotification& notification) {
  if (!initialized()) return platform_error(PlatformError::Unavailable, "cannot show the notification: libnotify did not start");
  GObjectRef<NotifyNotification> shown(notify_notification_new(
      notification.title.c_str(), notification.body.empty() ? nullptr : notification.body.c_str(),
      notification.icon.empty() ? nullptr : notification.icon.c_str()));
  if (!shown) return platform_error(PlatformError::Failed, "cannot show the notification");
  GError* raw_error = nullptr;
  const bool sent = notify_notification_show(shown.get(), &raw_error);
  // Takes ownership before the result is checked, so the error is freed on either path.
  GErrorRef failure(raw_error);
  if (!sent) return platform_error(PlatformError::Unavailable, "cannot show the notification: " + error_text(failure.get(), "no notification service"));
  return Done{};
}

}  // namespace qiro::platform

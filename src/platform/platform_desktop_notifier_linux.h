#pragma once
// System notifications on Linux through libnotify, to whichever freedesktop notification
// service owns org.freedesktop.Notifications on the session bus.

#include <string>

#include "platform_desktop_notifier.h"

namespace qiro::platform {

class LibnotifyDesktopNotifier final : public DesktopNotifier {
 public:
  // app_name: how the notifications name their sender, e.g. "QiroDesk".
  explicit LibnotifyDesktopNotifier(std::string app_name);
  ~LibnotifyDesktopNotifier() override;
  LibnotifyDesktopNotifier(const LibnotifyDesktopNotifier&) = delete;
  LibnotifyDesktopNotifier& operator=(const LibnotifyDesktopNotifier&) = delete;

  [[nodiscard]] PlatformResult<bool> permission_granted() override;
  [[nodiscard]] PlatformResult<Done> notify(const SystemNotification& notification) override;

 private:
  [[nodiscard]] bool initialized();

  std::string app_name_;
  bool initialized_ = false;
};

}  // namespace qiro::platform

#pragma once
// System notifications: whether the desktop shows them, and showing one.

#include <string>

#include "platform_result.h"

namespace qiro::platform {

struct SystemNotification {
  std::string title;
  std::string body;
  // An icon name of the desktop's icon theme; empty for the application's own.
  std::string icon;
};

class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;

  // True when a notification service answers; nothing is asked of the user.
  [[nodiscard]] virtual PlatformResult<bool> permission_granted() = 0;
  [[nodiscard]] virtual PlatformResult<Done> notify(const SystemNotification& notification) = 0;
};

}  // namespace qiro::platform

#pragma once
// Launch at login: whether the system starts the application when the user logs in.

#include "platform_result.h"

namespace qiro::platform {

class LaunchAtLogin {
 public:
  virtual ~LaunchAtLogin() = default;

  // Both are idempotent: enabling twice or disabling what is off succeeds.
  [[nodiscard]] virtual PlatformResult<Done> enable() = 0;
  [[nodiscard]] virtual PlatformResult<Done> disable() = 0;
  [[nodiscard]] virtual PlatformResult<bool> is_enabled() = 0;
};

}  // namespace qiro::platform

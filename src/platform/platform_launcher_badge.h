#pragma once
// The application's badge in the dock or taskbar: an unread count, and an overlay image of it
// where the desktop shows one.

#include <cstdint>
#include <optional>
#include <span>

#include "platform_result.h"

namespace qiro::platform {

class LauncherBadge {
 public:
  virtual ~LauncherBadge() = default;

  // nullopt clears the count; a count of 0 or less shows none.
  [[nodiscard]] virtual PlatformResult<Done> set_count(std::optional<std::int64_t> count) = 0;
  // PNG bytes, or nullopt to clear. An image that does not decode is refused.
  [[nodiscard]] virtual PlatformResult<Done> set_overlay_icon(std::optional<std::span<const std::uint8_t>> png) = 0;
};

}  // namespace qiro::platform

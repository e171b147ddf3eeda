#pragma once
// The badge on Linux: the count goes out as com.canonical.Unity.LauncherEntry.Update on the
// session bus, which docks and panels that show counts listen to. No Linux launcher shows an
// overlay image, so the image is checked and kept, and the count alone is visible.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform_launcher_badge.h"

namespace qiro::platform {

class LinuxLauncherBadge final : public LauncherBadge {
 public:
  // desktop_id: the desktop entry of the application, e.g. "com.qiro.desk.desktop".
  explicit LinuxLauncherBadge(std::string desktop_id);
  ~LinuxLauncherBadge() override;
  LinuxLauncherBadge(const LinuxLauncherBadge&) = delete;
  LinuxLauncherBadge& operator=(const LinuxLauncherBadge&) = delete;

  [[nodiscard]] PlatformResult<Done> set_count(std::optional<std::int64_t> count) override;
  [[nodiscard]] PlatformResult<Done> set_overlay_icon(std::optional<std::span<const std::uint8_t>> png) override;

  [[nodiscard]] const std::vector<std::uint8_t>& overlay_icon() const { return overlay_; }
  [[nodiscard]] const std::string& app_uri() const { return app_uri_; }

 private:
  class Private;
  std::unique_ptr<Private> private_;
  std::string app_uri_;
  std::vector<std::uint8_t> overlay_;
};

}  // namespace qiro::platform

#pragma once
// In-memory badge for unit tests: records every call and can fail the next one.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform_launcher_badge.h"

namespace qiro::platform {

class FakeLauncherBadge final : public LauncherBadge {
 public:
  struct Call {
    std::string operation;  // "set_count" or "set_overlay_icon"
    std::optional<std::int64_t> count;
    std::optional<std::vector<std::uint8_t>> image;
    friend bool operator==(const Call&, const Call&) = default;
  };

  void fail_next_call() { fail_next_ = true; }
  [[nodiscard]] const std::vector<Call>& calls() const { return calls_; }

  [[nodiscard]] PlatformResult<Done> set_count(std::optional<std::int64_t> count) override {
    calls_.push_back({"set_count", count, std::nullopt});
    if (std::exchange(fail_next_, false)) return platform_error(PlatformError::Unavailable, "cannot show the badge: fake failure");
    return Done{};
  }
  [[nodiscard]] PlatformResult<Done> set_overlay_icon(std::optional<std::span<const std::uint8_t>> png) override {
    std::optional<std::vector<std::uint8_t>> image;
    if (png) image.emplace(png->begin(), png->end());
    calls_.push_back({"set_overlay_icon", std::nullopt, std::move(image)});
    if (std::exchange(fail_next_, false)) return platform_error(PlatformError::Failed, "cannot show the overlay: fake failure");
    return Done{};
  }

 private:
  bool fail_next_ = false;
  std::vector<Call> calls_;
};

}  // namespace qiro::platform

#pragma once
// In-memory notifier for unit tests: records what it was asked to show and can fail the next call.

#include <utility>
#include <vector>

#include "platform_desktop_notifier.h"

namespace qiro::platform {

class FakeDesktopNotifier final : public DesktopNotifier {
 public:
  bool granted = true;

  void fail_next_call() { fail_next_ = true; }
  [[nodiscard]] const std::vector<SystemNotification>& shown() const { return shown_; }

  [[nodiscard]] PlatformResult<bool> permission_granted() override {
    if (std::exchange(fail_next_, false)) return platform_error(PlatformError::Unavailable, "no notification service: fake failure");
    return granted;
  }
  [[nodiscard]] PlatformResult<Done> notify(const SystemNotification& notification) override {
    if (std::exchange(fail_next_, false)) return platform_error(PlatformError::Failed, "cannot show the notification: fake failure");
    shown_.push_back(notification);
    return Done{};
  }

 private:
  bool fail_next_ = false;
  std::vector<SystemNotification> shown_;
};

}  // namespace qiro::platform

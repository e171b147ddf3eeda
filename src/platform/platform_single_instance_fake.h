#pragma once
// In-memory single-instance guard for unit tests: answers the role it was given, records every
// payload, and lets a test play a later launch.

#include <string>
#include <utility>
#include <vector>

#include "platform_single_instance.h"

namespace qiro::platform {

class FakeSingleInstanceGuard final : public SingleInstanceGuard {
 public:
  explicit FakeSingleInstanceGuard(InstanceRole role = InstanceRole::First) : role_(role) {}

  void fail_next_call() { fail_next_ = true; }
  [[nodiscard]] const std::vector<std::string>& payloads() const { return payloads_; }

  // A later launch arriving at the first process.
  void hand_over(HandOver hand_over) {
    if (handler_) handler_(std::move(hand_over));
  }

  [[nodiscard]] PlatformResult<InstanceRole> claim(std::string_view payload, HandOverHandler handler) override {
    payloads_.emplace_back(payload);
    if (std::exchange(fail_next_, false)) return platform_error(PlatformError::Failed, "cannot lock: fake failure");
    if (role_ == InstanceRole::First) handler_ = std::move(handler);
    return role_;
  }

 private:
  InstanceRole role_;
  bool fail_next_ = false;
  std::vector<std::string> payloads_;
  HandOverHandler handler_;
};

}  // namespace qiro::platform

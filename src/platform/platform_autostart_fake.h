/*
 * Each of the three operations records its own name, then uses up the pending failure, and only
 * after that changes or reports the flag. A failed call therefore shows in the record but leaves
 * the state as it was. An armed failure hits whichever operation comes next, queries included.
 */
#pragma once
// In-memory launch at login for unit tests: a flag, a record of calls and a switch that fails
// the next call.

#include <string>
#include <utility>
#include <vector>

#include "platform_autostart.h"

namespace qiro::platform {

class FakeLaunchAtLogin final : public LaunchAtLogin {
 public:
  void fail_next_call() { fail_next_ = true; }
  [[nodiscard]] const std::vector<std::string>& calls() const { return calls_; }
  [[nodiscard]] bool enabled() const { return enabled_; }

  [[nodiscard]] PlatformResult<Done> enable() override {
    calls_.emplace_back("enable");
    // The exchange clears the switch as it reads it, so a retry right after the failed call
    // succeeds.
    if (std::exchange(fail_next_, false)) return failure();
    enabled_ = true;
    return Done{};
  }
  [[nodiscard]] PlatformResult<Done> disable() override {
    calls_.emplace_back("disable");
    if (std::exchange(fail_next_, false)) return failure();
    enabled_ = false;
    return Done{};
  }
  [[nodiscard]] PlatformResult<bool> is_enabled() override {
    calls_.emplace_back("is_enabled");
    if (std::exchange(fail_next_, false)) return failure();
    return enabled_;
  }

 private:
  static base::Error<PlatformError> failure() {
    return platform_error(PlatformError::Failed, "cannot write the autostart entry: fake failure");
  }

  bool fail_next_ = false;
  bool enabled_ = false;
  std::vector<std::string> calls_;
};

}  // namespace qiro::platform

#pragma once
// In-memory lock probe for unit tests: answers the state it was given and counts its calls.

#include <atomic>
#include <cstddef>

#include "platform_lock_probe.h"

namespace qiro::platform {

class FakeLockStateProbe final : public LockStateProbe {
 public:
  explicit FakeLockStateProbe(LockState state = LockState::Unlocked) : state_(state) {}

  void set_state(LockState state) { state_ = state; }
  // The next call fails the way a broken locker does: it answers Unknown.
  void fail_next_call() { fail_next_ = true; }
  [[nodiscard]] std::size_t calls() const { return calls_; }

  [[nodiscard]] LockState probe_lock_state() override {
    ++calls_;
    if (fail_next_.exchange(false)) return LockState::Unknown;
    return state_;
  }

 private:
  std::atomic<LockState> state_;
  std::atomic<bool> fail_next_{false};
  std::atomic<std::size_t> calls_{0};
};

}  // namespace qiro::platform

#pragma once
// A clock for tests that stands still until told to move.

#include <atomic>

#include "refresh_leases_clock.h"

namespace qiro::refresh_leases {

class FakeMonotonicClock final : public MonotonicClock {
 public:
  [[nodiscard]] MonotonicTime now() const override { return MonotonicTime(std::chrono::milliseconds(now_ms_.load())); }
  void advance(std::chrono::milliseconds step) { now_ms_ += step.count(); }

 private:
  std::atomic<long long> now_ms_{1'000'000};
};

}  // namespace qiro::refresh_leases

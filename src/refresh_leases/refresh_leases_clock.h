#pragma once
// The monotonic clock of the leases, behind an interface so tests can move time by hand.

#include <chrono>

namespace qiro::refresh_leases {

using MonotonicTime = std::chrono::steady_clock::time_point;

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  [[nodiscard]] virtual MonotonicTime now() const = 0;
};

class SteadyClock final : public MonotonicClock {
 public:
  [[nodiscard]] MonotonicTime now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace qiro::refresh_leases

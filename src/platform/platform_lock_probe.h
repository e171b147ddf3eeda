#pragma once
// Whether the interactive desktop is locked, asked of the system each time.

#include <cstdint>

namespace qiro::platform {

// Stored in one byte; the numbers are part of the desktop-state vocabulary.
enum class LockState : std::uint8_t {
  Unknown = 0,
  Locked = 1,
  Unlocked = 2,
};

class LockStateProbe {
 public:
  virtual ~LockStateProbe() = default;

  // Never fails: a probe that cannot tell answers Unknown. Called from several threads at once.
  [[nodiscard]] virtual LockState probe_lock_state() = 0;
};

}  // namespace qiro::platform

#pragma once
// The lock state on a Linux desktop. logind's session LockedHint on the system bus is asked
// first; without logind, the ScreenSaver service on the session bus. Neither is started on
// demand. When neither service runs there is no locker, so the desktop counts as unlocked; a
// service that runs but does not answer in time, or answers an error, gives Unknown.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform_lock_probe.h"

namespace qiro::platform {

struct LockProbeBuses {
  // D-Bus addresses; nullopt when that bus cannot be reached.
  std::optional<std::string> system_address;
  std::optional<std::string> session_address;

  // DBUS_SYSTEM_BUS_ADDRESS or the standard system socket; DBUS_SESSION_BUS_ADDRESS or
  // $XDG_RUNTIME_DIR/bus when that socket exists. Never an address that would launch a bus.
  [[nodiscard]] static LockProbeBuses from_environment();
};

class LinuxLockStateProbe final : public LockStateProbe {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{500};

  explicit LinuxLockStateProbe(LockProbeBuses buses = LockProbeBuses::from_environment(),
                               std::chrono::milliseconds timeout = kDefaultTimeout);
  ~LinuxLockStateProbe() override;
  LinuxLockStateProbe(const LinuxLockStateProbe&) = delete;
  LinuxLockStateProbe& operator=(const LinuxLockStateProbe&) = delete;

  // At most about twice the timeout per service asked. Thread-safe.
  [[nodiscard]] LockState probe_lock_state() override;

 private:
  class Private;
  std::unique_ptr<Private> private_;
};

}  // namespace qiro::platform

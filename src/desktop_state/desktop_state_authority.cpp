/*
 * Each setter compares the incoming value with the stored one under the mutex, returns early when
 * they are equal, and otherwise stores it and leaves the inner block, which unlocks before the
 * notifier runs. Since compare and store happen in one hold of the mutex, just one of several
 * threads bringing the same new value gets past the check and notifies.
 */
#include "desktop_state_authority.h"

#include <cassert>
#include <optional>
#include <utility>

namespace qiro::desktop_state {

DesktopStateAuthority::DesktopStateAuthority(std::shared_ptr<platform::LockStateProbe> probe,
                                             std::shared_ptr<DesktopStateNotifier> notifier)
    : probe_(std::move(probe)), notifier_(std::move(notifier)) {
  assert(probe_ && notifier_);
}

void DesktopStateAuthority::set_power_state(PowerState state) {
  {
    std::lock_guard lock(mutex_);
    if (state_.power_state == state) return;
    state_.power_state = state;
  }
  notifier_->notify(PowerStateChange{state});
}

void DesktopStateAuthority::refresh_lock_state() {
  // Comes before the lock, so a slow probe holds up neither readers nor the other setters.
  const LockState probed = probe_->probe_lock_state();
  {
    std::lock_guard lock(mutex_);
    if (state_.lock_state == probed) return;
    state_.lock_state = probed;
  }
  notifier_->notify(LockStateChange{probed});
}

void DesktopStateAuthority::set_main_window_state(bool visible, bool minimized, bool focused) {
  const MainWindowState next{visible, minimized, focused};
  {
    std::lock_guard lock(mutex_);
    if (state_.main_window == next) return;
    state_.main_window = next;
  }
  notifier_->notify(MainWindowChange{next});
}

void DesktopStateAuthority::mark_explicit_quit() {
  {
    std::lock_guard lock(mutex_);
    if (state_.explicit_quit) return;
    state_.explicit_quit = true;
  }
  notifier_->notify(ExplicitQuitChange{});
}

DesktopStateSnapshot DesktopStateAuthority::desktop_state_snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

}  // namespace qiro::desktop_state

#pragma once
// The one place that holds the lock, power and main-window state and the explicit quit.
//
// Lock rule: one mutex guards the state and is held only to compare, store or copy it; never
// while probing or notifying. The notifier hears of a change after the mutex is released and
// only when a value changed, so it may read the authority again without deadlock.

#include <memory>
#include <mutex>

#include "desktop_state_notifier.h"
#include "desktop_state_types.h"
#include "platform_lock_probe.h"

namespace qiro::desktop_state {

class DesktopStateAuthority {
 public:
  // Starts with lock Unknown, power Active, the main window neither visible, minimised nor
  // focused, and no explicit quit. Both collaborators are required.
  DesktopStateAuthority(std::shared_ptr<platform::LockStateProbe> probe,
                        std::shared_ptr<DesktopStateNotifier> notifier);
  DesktopStateAuthority(const DesktopStateAuthority&) = delete;
  DesktopStateAuthority& operator=(const DesktopStateAuthority&) = delete;

  void set_power_state(PowerState state);
  // Probes outside the lock, then stores the answer. A probe result from one thread may land
  // just after a newer one from another; the next probe corrects it.
  void refresh_lock_state();
  // Notifies all three values when any of them changed.
  void set_main_window_state(bool visible, bool minimized, bool focused);
  // Once set it stays set; a second call notifies nothing.
  void mark_explicit_quit();

  // All four facts, copied together under the lock.
  [[nodiscard]] DesktopStateSnapshot desktop_state_snapshot() const;

 private:
  std::shared_ptr<platform::LockStateProbe> probe_;
  std::shared_ptr<DesktopStateNotifier> notifier_;
  mutable std::mutex mutex_;
  DesktopStateSnapshot state_;  // guarded by mutex_
};

}  // namespace qiro::desktop_state

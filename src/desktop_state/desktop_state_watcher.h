#pragma once
// The watcher thread: re-probes the lock state once a period until an explicit quit is recorded.

#include <chrono>
#include <memory>

#include "desktop_state_authority.h"
#include "host_managed_state.h"

namespace qiro::desktop_state {

inline constexpr std::chrono::milliseconds kWatcherPeriod{1000};

// The thread's body: sleep one period, stop if an explicit quit is recorded, otherwise refresh
// the lock state, and again. Returns (dropping its share of the authority) after the quit.
void run_desktop_state_watcher(std::shared_ptr<DesktopStateAuthority> authority,
                               std::chrono::milliseconds period = kWatcherPeriod);

// Starts the watcher on a detached thread over the managed authority. False when no authority
// is managed or the thread cannot be started; the caller treats either as fatal.
[[nodiscard]] bool start_desktop_state_watcher(const lib::ManagedState& state,
                                               std::chrono::milliseconds period = kWatcherPeriod);

}  // namespace qiro::desktop_state

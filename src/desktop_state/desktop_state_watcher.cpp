/*
 * Polls the lock state on a detached thread that nothing joins. Recording the explicit quit is
 * what ends it, noticed once the current sleep is over.
 */
#include "desktop_state_watcher.h"

#include <system_error>
#include <thread>
#include <utility>

namespace qiro::desktop_state {

void run_desktop_state_watcher(std::shared_ptr<DesktopStateAuthority> authority, std::chrono::milliseconds period) {
  for (;;) {
    std::this_thread::sleep_for(period);
    if (authority->desktop_state_snapshot().explicit_quit) return;
    authority->refresh_lock_state();
  }
}

bool start_desktop_state_watcher(const lib::ManagedState& state, std::chrono::milliseconds period) {
  auto authority = state.find<DesktopStateAuthority>();
  if (!authority) return false;
  try {
    // The thread gets its own share of the authority, which keeps it alive while the loop runs.
    std::thread(run_desktop_state_watcher, std::move(authority), period).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace qiro::desktop_state

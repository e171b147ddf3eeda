#pragma once
// The body of read_desktop_state, after the dispatcher has decoded its caller and checked that
// it is notification-service.

#include "desktop_state_authority.h"
#include "host_command_outcome.h"

namespace qiro::desktop_state {

inline constexpr std::string_view kDesktopStateDeniedText = "desktop state access denied for this window";

// Re-probes the lock (a change is sent before the reply), then answers the snapshot's JSON.
[[nodiscard]] lib::CommandOutcome read_desktop_state(DesktopStateAuthority& authority);

}  // namespace qiro::desktop_state

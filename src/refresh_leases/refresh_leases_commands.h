#pragma once
// The bodies of the two lease commands, on the event-loop thread. Each takes the arguments as
// the dispatcher decoded them (after the command table's window gate) and the managed
// registry, checks every argument before the lock is taken, and answers the reply.

#include <cstdint>
#include <string_view>

#include "host_command_outcome.h"
#include "refresh_leases_registry.h"

namespace qiro::refresh_leases {

inline constexpr std::string_view kLeaseAccessDeniedText = "refresh lease access denied for this window";
inline constexpr std::uint64_t kMinLeaseMs = 1000;
inline constexpr std::uint64_t kMaxLeaseMs = 120000;
inline constexpr std::size_t kMaxOwnerIdBytes = 128;

// true when the caller now holds the lease, false when another owner holds an unexpired one.
[[nodiscard]] lib::CommandOutcome try_acquire_refresh_lease(RefreshLeaseRegistry& registry,
                                                            std::string_view organization_id,
                                                            std::string_view owner_id, std::uint64_t lease_ms);
// null, also when there is no lease or another owner holds it.
[[nodiscard]] lib::CommandOutcome release_refresh_lease(RefreshLeaseRegistry& registry,
                                                        std::string_view organization_id, std::string_view owner_id);

}  // namespace qiro::refresh_leases

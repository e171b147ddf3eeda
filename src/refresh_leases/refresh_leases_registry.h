#pragma once
// Short leases through which the windows agree on who refreshes an organisation's tokens: a
// first-come lock with a time limit. Whoever holds an unexpired lease keeps it; anyone may take
// an expired one; the holder may renew its own at any time. Kept in memory only.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "base_result.h"
#include "base_fault_flag_mutex.h"
#include "refresh_leases_clock.h"

namespace qiro::refresh_leases {

struct RefreshLease {
  std::string owner_id;  // exactly as sent, not trimmed
  MonotonicTime expires_at;
};

// A holder of the registry's lock left it by an unexpected fault.
enum class LeaseError { StateUnavailable };

template <typename T>
using LeaseResult = base::Result<T, LeaseError>;

class RefreshLeaseRegistry {
 public:
  explicit RefreshLeaseRegistry(std::shared_ptr<const MonotonicClock> clock);

  // True when the owner now holds the lease until now + duration (a renewal may shorten it);
  // false when another owner holds an unexpired one. The clock is read before the lock is taken.
  [[nodiscard]] LeaseResult<bool> try_acquire(std::string_view organization_id, std::string_view owner_id,
                                              std::chrono::milliseconds duration);
  // Removes the organisation's lease if this owner holds it, expired or not; otherwise nothing.
  [[nodiscard]] LeaseResult<std::monostate> release(std::string_view organization_id, std::string_view owner_id);

 private:
  std::shared_ptr<const MonotonicClock> clock_;
  base::FaultFlagMutex mutex_;
  // One entry per organisation ever acquired; expired entries stay until replaced or released.
  std::unordered_map<std::string, RefreshLease> leases_;  // guarded by mutex_
};

// What the setup hook manages: an empty registry on the system's monotonic clock.
[[nodiscard]] std::shared_ptr<RefreshLeaseRegistry> make_refresh_lease_registry();

}  // namespace qiro::refresh_leases

/*
 * Keeps at most one lease per organization in a map and decides each request under one lock, so no
 * other thread can slip in between the look at the holder and the change. Once the lock reports
 * itself broken, both methods answer an error and leave the map alone.
 */
#include "refresh_leases_registry.h"

#include <utility>

namespace qiro::refresh_leases {

namespace {

base::Error<LeaseError> state_unavailable() { return {LeaseError::StateUnavailable, "refresh lease state unavailable"}; }

}  // namespace

RefreshLeaseRegistry::RefreshLeaseRegistry(std::shared_ptr<const MonotonicClock> clock) : clock_(std::move(clock)) {}

LeaseResult<bool> RefreshLeaseRegistry::try_acquire(std::string_view organization_id, std::string_view owner_id,
                                                    std::chrono::milliseconds duration) {
  // A wait for the lock uses up part of the lease, since the duration counts from this reading.
  const MonotonicTime now = clock_->now();
  auto guard = mutex_.lock();
  if (guard.broken()) return state_unavailable();
  auto it = leases_.find(std::string(organization_id));
  // A lease that expires exactly now is expired.
  if (it != leases_.end() && it->second.owner_id != owner_id && now < it->second.expires_at) return false;
  // Reached with no entry, an expired one or the caller's own. A plain insert would keep the old
  // owner and expiry in the last two cases.
  leases_.insert_or_assign(std::string(organization_id), RefreshLease{std::string(owner_id), now + duration});
  return true;
}

LeaseResult<std::monostate> RefreshLeaseRegistry::release(std::string_view organization_id,
                                                          std::string_view owner_id) {
  auto guard = mutex_.lock();
  if (guard.broken()) return state_unavailable();
  auto it = leases_.find(std::string(organization_id));
  // If A's lease ran out and B took over, a late release by A leaves B's lease in place.
  if (it != leases_.end() && it->second.owner_id == owner_id) leases_.erase(it);
  return std::monostate{};
}

std::shared_ptr<RefreshLeaseRegistry> make_refresh_lease_registry() {
  return std::make_shared<RefreshLeaseRegistry>(std::make_shared<SteadyClock>());
}

}  // namespace qiro::refresh_leases

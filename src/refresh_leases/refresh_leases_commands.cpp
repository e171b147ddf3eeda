/*
 * Puts the lease registry behind two functions that answer in command replies. Each one refuses at
 * the first bad argument with a fixed text, so the registry sees only requests that passed. An
 * error from the registry keeps its own text on the way out. Success becomes JSON: a boolean for
 * an acquire, null for a release.
 */
#include "refresh_leases_commands.h"

#include <string>

#include "notification_storage_profile_rules.h"
#include "notification_storage_text.h"

namespace qiro::refresh_leases {

namespace {

using lib::CommandError;
using lib::CommandOutcome;
using lib::command_failure;
using Reply = nlohmann::ordered_json;

// The lease commands' own texts differ from the profile store's ("invalid Organization ID").
constexpr std::string_view kInvalidOrganizationIdText = "invalid organization id";

CommandOutcome failed(std::string_view text) { return command_failure(CommandError::Failed, std::string(text)); }

}  // namespace

CommandOutcome try_acquire_refresh_lease(RefreshLeaseRegistry& registry, std::string_view organization_id,
                                         std::string_view owner_id, std::uint64_t lease_ms) {
  if (!notification_storage::is_valid_organization_id(organization_id)) return failed(kInvalidOrganizationIdText);
  if (!notification_storage::is_filled_text(owner_id, kMaxOwnerIdBytes)) return failed("invalid refresh lease owner");
  // Both limits are allowed: 1000 and 120000 pass, 999 and 120001 fail. Testing the unsigned value
  // before it becomes signed milliseconds keeps a count such as UINT64_MAX from turning into a
  // negative duration.
  if (lease_ms < kMinLeaseMs || lease_ms > kMaxLeaseMs) return failed("invalid refresh lease duration");
  auto acquired = registry.try_acquire(organization_id, owner_id, std::chrono::milliseconds(lease_ms));
  if (!acquired) return failed(acquired.error().text);
  return CommandOutcome(Reply(acquired.value()));
}

CommandOutcome release_refresh_lease(RefreshLeaseRegistry& registry, std::string_view organization_id,
                                     std::string_view owner_id) {
  if (!notification_storage::is_valid_organization_id(organization_id)) return failed(kInvalidOrganizationIdText);
  // The owner goes through unchecked: an empty or overlong one matches no stored lease, since
  // acquiring refuses both, so the reply is null.
  auto released = registry.release(organization_id, owner_id);
  if (!released) return failed(released.error().text);
  return CommandOutcome(Reply(nullptr));
}

}  // namespace qiro::refresh_leases

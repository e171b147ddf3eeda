#pragma once
// The bodies of the profile and session commands. Each takes the arguments as the dispatcher
// decoded them (the `profile` and `session` records through read_notification_profile_argument
// and read_session_envelope_argument, whose problems are argument errors) and the managed
// services, and answers the reply. None throws for a failure.
//
// Which windows may call the profile commands is the command table's gate; the session
// commands take the calling window's label, since the credential rule treats windows apart.

#include <optional>
#include <string>
#include <string_view>

#include "host_command_outcome.h"
#include "notification_storage_profile.h"
#include "notification_storage_services.h"
#include "notification_storage_session_envelope.h"

namespace qiro::notification_storage {

inline constexpr std::string_view kProfileAccessDeniedText = "notification profile access denied for this window";
inline constexpr std::string_view kProfileMutationDeniedText = "notification profile mutation denied for this window";

// On the event-loop thread. list: the profiles as a JSON array, each as the file writes it;
// read_active: a string or null; the two writes: null.
[[nodiscard]] lib::CommandOutcome list_notification_profiles(const NotificationServices& services);
[[nodiscard]] lib::CommandOutcome read_active_notification_organization(const NotificationServices& services);
[[nodiscard]] lib::CommandOutcome upsert_notification_profile(const NotificationServices& services,
                                                              const NotificationProfile& profile);
// nullopt (JSON null or an absent key) clears the active organisation.
[[nodiscard]] lib::CommandOutcome set_active_notification_organization(
    const NotificationServices& services, const std::optional<std::string>& organization_id);

// Blocking (credential store, profile file): run on the blocking pool. read: the session as
// its stored JSON object, or null; the others: null.
[[nodiscard]] lib::CommandOutcome read_notification_session(const NotificationServices& services,
                                                            std::string_view window_label,
                                                            std::string_view organization_id);
[[nodiscard]] lib::CommandOutcome write_notification_session(const NotificationServices& services,
                                                             std::string_view window_label,
                                                             std::string_view organization_id,
                                                             const SessionEnvelope& session);
[[nodiscard]] lib::CommandOutcome delete_notification_session_for_logout(const NotificationServices& services,
                                                                         std::string_view window_label,
                                                                         std::string_view organization_id);
// Removes the stored session, then the profile. A failing profile removal
// leaves the organisation without a session but with its profile.
[[nodiscard]] lib::CommandOutcome delete_notification_profile_for_logout(const NotificationServices& services,
                                                                         std::string_view window_label,
                                                                         std::string_view organization_id);

}  // namespace qiro::notification_storage

/*
 * Turns the answers of the profile store and the session broker into command replies. Each command
 * calls the shared services, then either passes the error to a failed overload or wraps the value
 * as JSON, with null standing for a success that has nothing to tell. Failures arrive as values,
 * so a result is tested before its value is touched. No state is kept here, and only the sign-out
 * removal makes two calls, in an order that matters.
 */
#include "notification_storage_commands.h"

namespace qiro::notification_storage {

namespace {

using lib::CommandError;
using lib::CommandOutcome;
using lib::command_failure;
using Reply = nlohmann::ordered_json;

CommandOutcome failed(const NotificationProfileError& error) { return command_failure(CommandError::Failed, error.text); }

// Only Unauthorized becomes Denied. Every other kind, such as a vault fault or a corrupt
// credential, becomes Failed, and the text goes through unchanged.
CommandOutcome failed(const NotificationSessionError& error) {
  const auto kind = error.kind == NotificationSessionErrorKind::Unauthorized ? CommandError::Denied : CommandError::Failed;
  return command_failure(kind, error.text);
}

CommandOutcome reply_null(const ProfileStatus& status) {
  if (!status) return failed(status.error());
  return CommandOutcome(Reply(nullptr));
}

CommandOutcome reply_null(const SessionStatus& status) {
  if (!status) return failed(status.error());
  return CommandOutcome(Reply(nullptr));
}

}  // namespace

CommandOutcome list_notification_profiles(const NotificationServices& services) {
  auto profiles = services.profiles->list_profiles();
  if (!profiles) return failed(profiles.error());
  Reply reply = Reply::array();
  for (const auto& profile : profiles.value()) reply.push_back(profile_to_json(profile));
  return CommandOutcome(std::move(reply));
}

CommandOutcome read_active_notification_organization(const NotificationServices& services) {
  auto active = services.profiles->read_active_organization();
  if (!active) return failed(active.error());
  // The result was checked above; the optional inside it is a second layer, empty when no
  // organization is active, and that answers null rather than an error.
  return CommandOutcome(active.value() ? Reply(*active.value()) : Reply(nullptr));
}

CommandOutcome upsert_notification_profile(const NotificationServices& services, const NotificationProfile& profile) {
  return reply_null(services.profiles->upsert_profile(profile));
}

CommandOutcome set_active_notification_organization(const NotificationServices& services,
                                                    const std::optional<std::string>& organization_id) {
  return reply_null(services.profiles->set_active_organization(organization_id));
}

CommandOutcome read_notification_session(const NotificationServices& services, std::string_view window_label,
                                         std::string_view organization_id) {
  auto session = services.sessions.read_session_credential(window_label, organization_id);
  if (!session) return failed(session.error());
  // Nothing stored is a success that answers null, which keeps it apart from a failure. The
  // dereference below relies on this check.
  if (!session.value()) return CommandOutcome(Reply(nullptr));
  return CommandOutcome(session_envelope_to_json(*session.value()));
}

CommandOutcome write_notification_session(const NotificationServices& services, std::string_view window_label,
                                          std::string_view organization_id, const SessionEnvelope& session) {
  return reply_null(services.sessions.write_session_credential(window_label, organization_id, session));
}

CommandOutcome delete_notification_session_for_logout(const NotificationServices& services,
                                                      std::string_view window_label,
                                                      std::string_view organization_id) {
  return reply_null(services.sessions.delete_session_credential(window_label, organization_id));
}

CommandOutcome delete_notification_profile_for_logout(const NotificationServices& services,
                                                      std::string_view window_label,
                                                      std::string_view organization_id) {
  // A failure here returns before the profile is touched, so the organization stays listed and the
  // removal can be called again. With the order reversed, a vault failure would leave a stored
  // session whose profile is already gone.
  if (auto removed = services.sessions.delete_session_credential_for_logout(window_label, organization_id); !removed)
    return failed(removed.error());
  return reply_null(services.profiles->delete_profile(organization_id));
}

}  // namespace qiro::notification_storage

/*
 * Guards the stored sessions: an operation first settles whether the calling window may touch the
 * organisation, then forms the vault key and calls the vault. Reading, writing and plain deletion
 * share one authorisation check, while sign-out has its own. A vault failure is passed on only as
 * its kind, without the vault's own error.
 */
#include "notification_storage_session_broker.h"

#include <utility>

#include "notification_storage_profile_rules.h"
#include "platform_credential_store.h"

namespace qiro::notification_storage {

namespace {

using Kind = NotificationSessionErrorKind;

SessionStatus ok() { return std::monostate{}; }

// Turns the profile rule's error into a session error, so callers deal with one error type.
SessionStatus check_organization_id(std::string_view organization_id) {
  if (auto checked = validate_organization_id(organization_id); !checked) return session_profile_error(checked.error());
  return ok();
}

}  // namespace

// Checks nothing itself. The broker's methods call it only once the identifier has passed its
// rule.
std::string session_credential_key(std::string_view organization_id) {
  return "organization:" + std::string(organization_id);
}

NotificationSessionBroker::NotificationSessionBroker(std::shared_ptr<CredentialVault> vault,
                                                     std::shared_ptr<const ActiveOrganizationSource> active_organization)
    : vault_(std::move(vault)), active_organization_(std::move(active_organization)) {}

// The service window is done after the identifier check, so it works even when the profile file
// cannot be read. An unknown window is refused before its identifier is looked at.
SessionStatus NotificationSessionBroker::authorize_credential_window(std::string_view window_label,
                                                                     std::string_view organization_id) const {
  if (window_label == config::kNotificationServiceWindowLabel) return check_organization_id(organization_id);
  if (window_label != config::kMainWindowLabel) return session_error(Kind::Unauthorized);

  // The identifier is judged before the profile file is read.
  if (auto checked = check_organization_id(organization_id); !checked) return checked;
  // Asked anew at each call, so a change of the active organisation counts from the next operation
  // on.
  auto active = active_organization_->active_organization_id();
  if (!active) return session_profile_error(active.error());
  // With no active organisation the main window gets nothing. With b.example active, a request for
  // a.example is Unauthorized.
  if (!active.value() || *active.value() != organization_id) return session_error(Kind::Unauthorized);
  return ok();
}

SessionResult<std::optional<SessionEnvelope>> NotificationSessionBroker::read_session_credential(
    std::string_view window_label, std::string_view organization_id) const {
  if (auto allowed = authorize_credential_window(window_label, organization_id); !allowed) return allowed.error();
  auto stored = vault_->get(session_credential_key(organization_id));
  if (!stored) return session_error(Kind::Vault);
  if (!stored.value()) return std::optional<SessionEnvelope>();

  auto envelope = read_stored_session_envelope(*stored.value());
  // Wiped before the outcome is looked at, so the text is cleared for a corrupt credential too.
  platform::wipe_secret(*stored.value());
  if (!envelope || !validate_session_envelope(envelope.value())) return session_error(Kind::CorruptCredential);
  return std::optional<SessionEnvelope>(std::move(envelope).value());
}

SessionStatus NotificationSessionBroker::write_session_credential(std::string_view window_label,
                                                                  std::string_view organization_id,
                                                                  const SessionEnvelope& envelope) const {
  if (auto allowed = authorize_credential_window(window_label, organization_id); !allowed) return allowed;
  // The same rule is applied on reading, so an envelope that would come back as corrupt is not
  // stored.
  if (!validate_session_envelope(envelope)) return session_error(Kind::InvalidSession);
  auto text = serialize_session_envelope(envelope);
  if (!text) return session_error(Kind::InvalidSession);
  auto stored = vault_->set(session_credential_key(organization_id), text.value());
  // Has to stay ahead of the error return, or a failed store would leave the tokens in memory.
  platform::wipe_secret(text.value());
  if (!stored) return session_error(Kind::Vault);
  return ok();
}

// Does not read the credential first, so one that reads as corrupt can still be removed.
SessionStatus NotificationSessionBroker::delete_session_credential(std::string_view window_label,
                                                                   std::string_view organization_id) const {
  if (auto allowed = authorize_credential_window(window_label, organization_id); !allowed) return allowed;
  if (!vault_->remove(session_credential_key(organization_id))) return session_error(Kind::Vault);
  return ok();
}

// Does not ask for the active organisation, so the main window can remove a session after
// switching to another one, or while the profile file is unreadable.
SessionStatus NotificationSessionBroker::delete_session_credential_for_logout(std::string_view window_label,
                                                                              std::string_view organization_id) const {
  if (window_label != config::kMainWindowLabel && window_label != config::kNotificationServiceWindowLabel)
    return session_error(Kind::Unauthorized);
  if (auto checked = check_organization_id(organization_id); !checked) return checked;
  if (!vault_->remove(session_credential_key(organization_id))) return session_error(Kind::Vault);
  return ok();
}

}  // namespace qiro::notification_storage

#pragma once
// Decides which window may read, store or remove which organisation's stored session, and
// carries the operation out on the credential vault.
//
// The credential window rule: "notification-service" may handle any organisation's session;
// "main" only that of the organisation the profile file names as active at the moment of the
// call; every other window nothing.
//
// Every operation may block on the credential store or the profile file: call them off the
// event-loop thread. They take no lock of their own.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config_window_labels.h"
#include "notification_storage_profile_store.h"
#include "notification_storage_session_envelope.h"
#include "notification_storage_session_error.h"
#include "notification_storage_vault.h"

namespace qiro::notification_storage {

// "organization:<organization id>"
[[nodiscard]] std::string session_credential_key(std::string_view organization_id);

class NotificationSessionBroker {
 public:
  NotificationSessionBroker(std::shared_ptr<CredentialVault> vault,
                            std::shared_ptr<const ActiveOrganizationSource> active_organization);

  [[nodiscard]] SessionStatus authorize_credential_window(std::string_view window_label,
                                                          std::string_view organization_id) const;
  // nullopt when nothing is stored. A stored text that does not read or fails the envelope rule
  // is CorruptCredential and stays in the vault as it is.
  [[nodiscard]] SessionResult<std::optional<SessionEnvelope>> read_session_credential(
      std::string_view window_label, std::string_view organization_id) const;
  [[nodiscard]] SessionStatus write_session_credential(std::string_view window_label, std::string_view organization_id,
                                                       const SessionEnvelope& envelope) const;
  [[nodiscard]] SessionStatus delete_session_credential(std::string_view window_label,
                                                        std::string_view organization_id) const;
  // The looser rule of sign-out: "main" or "notification-service", for any organisation.
  [[nodiscard]] SessionStatus delete_session_credential_for_logout(std::string_view window_label,
                                                                   std::string_view organization_id) const;

 private:
  std::shared_ptr<CredentialVault> vault_;
  std::shared_ptr<const ActiveOrganizationSource> active_organization_;
};

}  // namespace qiro::notification_storage

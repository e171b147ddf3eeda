/*
 * Builds session errors with their fixed display texts and turns them into a debug form. A wrapped
 * profile error survives only as its text, so debug_text has to find the profile error again from
 * that text. Neither switch has a default label, which lets compilers warn when a new kind is not
 * handled.
 */
#include "notification_storage_session_error.h"

#include <cassert>

namespace qiro::notification_storage {

using Kind = NotificationSessionErrorKind;

NotificationSessionError session_error(Kind kind) {
  switch (kind) {
    case Kind::Unauthorized:
      return {kind, "credential access denied for this window"};
    case Kind::InvalidSession:
      return {kind, "invalid Session envelope"};
    case Kind::InvalidServiceIdentifier:
      return {kind, "invalid desktop application identifier"};
    case Kind::Profile:
      assert(false && "a Profile error wraps a profile error: use session_profile_error");
      break;
    case Kind::Vault:
      return {kind, "operating-system credential vault is unavailable"};
    case Kind::CorruptCredential:
      return {kind, "stored Session envelope is corrupt"};
  }
  // Profile also ends here when NDEBUG removes the assert, and so does a value outside the enum;
  // the caller then gets a Vault error.
  return {Kind::Vault, "operating-system credential vault is unavailable"};
}

NotificationSessionError session_profile_error(const NotificationProfileError& error) {
  return {Kind::Profile, error.text};
}

std::string debug_text(const NotificationSessionError& error) {
  switch (error.kind) {
    case Kind::Unauthorized:
      return "Unauthorized";
    case Kind::InvalidSession:
      return "InvalidSession";
    case Kind::InvalidServiceIdentifier:
      return "InvalidServiceIdentifier";
    case Kind::Profile: {
      // If the text matches no profile error, the text itself goes between the parentheses.
      auto wrapped = profile_error_from_text(error.text);
      return "Profile(" + (wrapped ? debug_text(*wrapped) : error.text) + ")";
    }
    case Kind::Vault:
      return "Vault(BackendUnavailable)";
    case Kind::CorruptCredential:
      return "CorruptCredential";
  }
  return "Vault(BackendUnavailable)";
}

}  // namespace qiro::notification_storage

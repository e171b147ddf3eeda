#pragma once
// The error type of the session broker; its display texts are the session commands' replies.

#include <string>
#include <variant>

#include "base_result.h"
#include "notification_storage_profile.h"

namespace qiro::notification_storage {

// Used in the replies' texts: keep the order and the texts.
enum class NotificationSessionErrorKind {
  Unauthorized,              // "credential access denied for this window"
  InvalidSession,            // "invalid Session envelope"
  InvalidServiceIdentifier,  // "invalid desktop application identifier"
  Profile,                   // the wrapped profile error's own text, unchanged
  Vault,                     // "operating-system credential vault is unavailable"
  CorruptCredential,         // "stored Session envelope is corrupt"
};

using NotificationSessionError = base::Error<NotificationSessionErrorKind>;

template <typename T>
using SessionResult = base::Result<T, NotificationSessionErrorKind>;
using SessionStatus = SessionResult<std::monostate>;

// Every kind but Profile, which wraps a profile error.
[[nodiscard]] NotificationSessionError session_error(NotificationSessionErrorKind kind);
[[nodiscard]] NotificationSessionError session_profile_error(const NotificationProfileError& error);

// The variant's name; Profile and Vault add their payload's debug form in parentheses.
[[nodiscard]] std::string debug_text(const NotificationSessionError& error);

}  // namespace qiro::notification_storage

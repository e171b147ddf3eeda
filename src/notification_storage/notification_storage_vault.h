#pragma once
// The shell's vault of small secrets: one text per key, kept in the operating system's
// credential store so that it survives restarts. Shared by reference and called from several
// threads at once.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base_result.h"

namespace qiro::notification_storage {

// The store failed, or refused the value. No cause is kept.
enum class VaultError { BackendUnavailable };

template <typename T>
using VaultResult = base::Result<T, VaultError>;
using VaultStatus = VaultResult<std::monostate>;

[[nodiscard]] inline base::Error<VaultError> backend_unavailable() {
  return {VaultError::BackendUnavailable, "BackendUnavailable"};
}

class CredentialVault {
 public:
  virtual ~CredentialVault() = default;

  // The stored text; nullopt when nothing is stored under the key.
  [[nodiscard]] virtual VaultResult<std::optional<std::string>> get(std::string_view key) = 0;
  // Stores the text or replaces what the key held.
  [[nodiscard]] virtual VaultStatus set(std::string_view key, std::string_view value) = 0;
  // Nothing stored under the key counts as success.
  [[nodiscard]] virtual VaultStatus remove(std::string_view key) = 0;
};

}  // namespace qiro::notification_storage

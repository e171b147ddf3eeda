#pragma once
// The vault's layer over the operating system's credential store: one credential per
// (service, key), its blob the text as UTF-16 little-endian code units without a terminating
// zero, at most 1280 of them. Keeps no state: every call opens the credential afresh.

#include <memory>
#include <string>
#include <string_view>

#include "notification_storage_session_error.h"
#include "notification_storage_vault.h"
#include "platform_credential_store.h"

namespace qiro::notification_storage {

inline constexpr std::size_t kMaxVaultTextUnits = 1280;
inline constexpr std::size_t kMaxCredentialUserNameBytes = 513;
inline constexpr std::size_t kMaxCredentialTargetNameBytes = 32767;

class OsCredentialVault final : public CredentialVault {
 public:
  // The service is the identifier followed by ".notification-sessions". An identifier outside
  // the shell's identifier rule (lib::is_valid_app_identifier) is InvalidServiceIdentifier.
  [[nodiscard]] static SessionResult<std::shared_ptr<OsCredentialVault>> create(
      std::string_view app_identifier, std::shared_ptr<platform::CredentialStore> store);

  VaultResult<std::optional<std::string>> get(std::string_view key) override;
  VaultStatus set(std::string_view key, std::string_view value) override;
  VaultStatus remove(std::string_view key) override;

  [[nodiscard]] const std::string& service() const { return service_; }

 private:
  OsCredentialVault(std::string service, std::shared_ptr<platform::CredentialStore> store);

  // nullopt when the store would refuse the credential's names.
  [[nodiscard]] std::optional<platform::CredentialName> credential(std::string_view key) const;

  std::string service_;
  std::shared_ptr<platform::CredentialStore> store_;
};

}  // namespace qiro::notification_storage

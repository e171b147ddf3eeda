/*
 * Turns a key into a credential name and moves its text to and from the credential store as a
 * UTF-16 blob. get, set and remove all start with credential(), so a name over the size limits
 * never reaches the store. Their failures, whether of the name, the text or the store, all come
 * out as backend_unavailable; a missing entry is a success with an empty optional.
 */
#include "notification_storage_os_vault.h"

#include <utility>

#include "host_app_identity.h"
#include "notification_storage_text.h"

namespace qiro::notification_storage {

SessionResult<std::shared_ptr<OsCredentialVault>> OsCredentialVault::create(
    std::string_view app_identifier, std::shared_ptr<platform::CredentialStore> store) {
  if (!lib::is_valid_app_identifier(app_identifier))
    return session_error(NotificationSessionErrorKind::InvalidServiceIdentifier);
  // The constructor is private, which std::make_shared cannot call, hence the plain new.
  return std::shared_ptr<OsCredentialVault>(
      new OsCredentialVault(lib::credential_service_name(app_identifier), std::move(store)));
}

OsCredentialVault::OsCredentialVault(std::string service, std::shared_ptr<platform::CredentialStore> store)
    : service_(std::move(service)), store_(std::move(store)) {}

std::optional<platform::CredentialName> OsCredentialVault::credential(std::string_view key) const {
  platform::CredentialName name{service_, std::string(key)};
  const std::size_t target_bytes = name.target_name().size();
  // The limits are inclusive: a user name of 513 bytes passes and one of 514 does not.
  if (name.user_name().size() > kMaxCredentialUserNameBytes || target_bytes == 0 ||
      target_bytes > kMaxCredentialTargetNameBytes)
    return std::nullopt;
  return name;
}

VaultResult<std::optional<std::string>> OsCredentialVault::get(std::string_view key) {
  auto name = credential(key);
  if (!name) return backend_unavailable();
  auto read = store_->read(*name);
  if (!read) return backend_unavailable();
  if (!read.value()) return std::optional<std::string>();
  // A blob that is not UTF-16 is damage, not absence.
  auto text = decode_utf16le(read.value()->view());
  if (!text) return backend_unavailable();
  return std::optional<std::string>(std::move(text));
}

VaultStatus OsCredentialVault::set(std::string_view key, std::string_view value) {
  auto name = credential(key);
  if (!name) return backend_unavailable();
  auto blob = encode_utf16le(value);
  // The blob is measured in bytes, two per code unit, so the limit is 2560; an emoji outside the
  // basic plane takes four of them. Checking before the write leaves an earlier entry as it was.
  if (!blob || blob->size() > kMaxVaultTextUnits * 2) return backend_unavailable();
  if (!store_->write(*name, blob->view())) return backend_unavailable();
  return std::monostate{};
}

VaultStatus OsCredentialVault::remove(std::string_view key) {
  auto name = credential(key);
  if (!name) return backend_unavailable();
  if (!store_->remove(*name)) return backend_unavailable();
  return std::monostate{};
}

}  // namespace qiro::notification_storage

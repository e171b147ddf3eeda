#pragma once
// The credential store on the freedesktop Secret Service (libsecret; gnome-keyring here). Each
// credential is an item of the default collection with the attributes {service, key}, the
// label "<key>.<service>" and the blob as a binary secret.

#include "platform_credential_store.h"

namespace qiro::platform {

class LinuxCredentialStore final : public CredentialStore {
 public:
  CredentialStoreResult<std::optional<SecretBytes>> read(const CredentialName& name) override;
  CredentialStoreStatus write(const CredentialName& name, std::span<const unsigned char> blob) override;
  CredentialStoreStatus remove(const CredentialName& name) override;
};

}  // namespace qiro::platform

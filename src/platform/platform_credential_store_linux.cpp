/*
 * Maps the three store operations onto libsecret's blocking calls, each of which finds its item by
 * the service and key attributes. The class holds no state, so separate instances see the same
 * items. Each operation passes in a raw error pointer, wraps it once the call has returned, and
 * reduces whatever went wrong to the one Unavailable error. What libsecret returns without an
 * error then decides between a value, absence and success.
 */
#include "platform_credential_store_linux.h"

#include <memory>

#include <libsecret/secret.h>

#include "platform_gobject.h"

namespace qiro::platform {

namespace {

// Items are found by their two attributes alone, whatever schema name another version wrote.
const SecretSchema* credential_schema() {
  // Static because callers receive a pointer to it. The entry with the null name ends the
  // attribute list.
  static const SecretSchema schema = {
      "qiro.CredentialVault",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// libsecret keeps secret values in its own non-pageable memory and zeroes them when freed.
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

constexpr const char* kBinaryContentType = "application/octet-stream";

}  // namespace

CredentialStoreResult<std::optional<SecretBytes>> LinuxCredentialStore::read(const CredentialName& name) {
  GError* raw_error = nullptr;
  // The attributes are passed as name and value pairs, and the closing nullptr is what ends the
  // variable argument list.
  ValuePtr value(secret_password_lookup_binary_sync(credential_schema(), nullptr, &raw_error, "service",
                                                    name.service.c_str(), "key", name.key.c_str(), nullptr));
  // Must follow the call, since raw_error is set only during it.
  GErrorRef error(raw_error);
  if (error) return credential_store_unavailable();
  // No error and no value means that nothing is stored under the name, which is a successful
  // answer.
  if (!value) return std::optional<SecretBytes>();
  gsize length = 0;
  // The bytes belong to value and go away with it, so they are copied into a SecretBytes before
  // returning. The length comes from libsecret because a blob may contain zero bytes.
  const gchar* bytes = secret_value_get(value.get(), &length);
  return std::optional<SecretBytes>(
      SecretBytes(std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes), length)));
}

CredentialStoreStatus LinuxCredentialStore::write(const CredentialName& name, std::span<const unsigned char> blob) {
  // The size is passed explicitly, as a negative length would make libsecret stop at the first
  // zero byte. The new value holds its own copy of the blob.
  ValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(blob.data()), static_cast<gssize>(blob.size()),
                                  kBinaryContentType));
  const std::string label = name.target_name();
  GError* raw_error = nullptr;
  // An item in the collection with the same attributes is replaced, so repeated writes do not pile
  // up.
  gboolean stored = secret_password_store_binary_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                      value.get(), nullptr, &raw_error, "service",
                                                      name.service.c_str(), "key", name.key.c_str(), nullptr);
  GErrorRef error(raw_error);
  if (error || !stored) return credential_store_unavailable();
  return std::monostate{};
}

CredentialStoreStatus LinuxCredentialStore::remove(const CredentialName& name) {
  GError* raw_error = nullptr;
  // FALSE without an error means nothing was stored, which is success here.
  secret_password_clear_sync(credential_schema(), nullptr, &raw_error, "service", name.service.c_str(), "key",
                             name.key.c_str(), nullptr);
  GErrorRef error(raw_error);
  if (error) return credential_store_unavailable();
  return std::monostate{};
}

}  // namespace qiro::platform

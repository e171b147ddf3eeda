#pragma once
// The operating system's store of small secrets: one opaque blob per (service, key) pair,
// surviving restarts. Callers give the blob its meaning; this layer only keeps it.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base_result.h"

namespace qiro::platform {

// A buffer that holds a copy of a secret and overwrites it with zeros before it lets it go.
// Move only, so no stray copy outlives it.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t size);
  explicit SecretBytes(std::span<const unsigned char> bytes);
  ~SecretBytes();
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  [[nodiscard]] unsigned char* data() { return data_.get(); }
  [[nodiscard]] const unsigned char* data() const { return data_.get(); }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::span<const unsigned char> view() const { return {data_.get(), size_}; }

 private:
  void wipe();

  std::unique_ptr<unsigned char[]> data_;
  std::size_t size_ = 0;
};

// Overwrites the text's characters with zeros (the text keeps its length).
void wipe_secret(std::string& text);

// Where one credential lives. The store is searched by service and key; the target name is the
// credential's display label.
struct CredentialName {
  std::string service;
  std::string key;

  // "<key>.<service>"
  [[nodiscard]] std::string target_name() const { return key + "." + service; }
  [[nodiscard]] const std::string& user_name() const { return key; }
};

// The store could not be reached or refused the operation. No cause is kept: callers report
// one fixed text, and a cause could carry parts of a secret.
enum class CredentialStoreError { Unavailable };

template <typename T>
using CredentialStoreResult = base::Result<T, CredentialStoreError>;
using CredentialStoreStatus = CredentialStoreResult<std::monostate>;

// Called from several threads at once.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The stored blob, or nullopt when nothing is stored under the name.
  [[nodiscard]] virtual CredentialStoreResult<std::optional<SecretBytes>> read(const CredentialName& name) = 0;
  // Creates the credential or replaces its blob.
  [[nodiscard]] virtual CredentialStoreStatus write(const CredentialName& name, std::span<const unsigned char> blob) = 0;
  // Nothing stored under the name counts as success.
  [[nodiscard]] virtual CredentialStoreStatus remove(const CredentialName& name) = 0;
};

[[nodiscard]] inline base::Error<CredentialStoreError> credential_store_unavailable() {
  return {CredentialStoreError::Unavailable, "credential store unavailable"};
}

}  // namespace qiro::platform

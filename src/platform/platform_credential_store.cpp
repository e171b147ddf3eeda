/*
 * Manages the life of secret bytes: a buffer is allocated zeroed, filled by copy, and overwritten
 * before its memory is released. sodium_memzero does the overwriting because a compiler may drop a
 * plain memset on memory that is about to be freed. A moved-from buffer is null with size 0, so
 * wiping it does nothing.
 */
#include "platform_credential_store.h"

#include <algorithm>
#include <utility>

#include <sodium.h>

namespace qiro::platform {

SecretBytes::SecretBytes(std::size_t size) : data_(size ? new unsigned char[size]() : nullptr), size_(size) {}

SecretBytes::SecretBytes(std::span<const unsigned char> bytes) : SecretBytes(bytes.size()) {
  std::copy(bytes.begin(), bytes.end(), data_.get());
}

SecretBytes::~SecretBytes() { wipe(); }

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    // The assignment below frees the old buffer, so it is wiped first, while size_ still gives its
    // length.
    wipe();
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void SecretBytes::wipe() {
  if (data_) sodium_memzero(data_.get(), size_);
}

void wipe_secret(std::string& text) {
  if (!text.empty()) sodium_memzero(text.data(), text.size());
}

}  // namespace qiro::platform

#pragma once
// Minisign signatures (Ed25519).
//
// Public-key file, two lines:
//   untrusted comment: <text>
//   Base64( "Ed" | key id (8 bytes) | Ed25519 public key (32 bytes) )
// Signature file, four lines:
//   untrusted comment: <text>
//   Base64( algorithm (2 bytes) | key id (8 bytes) | Ed25519 signature (64 bytes) )
//   trusted comment: <text>
//   Base64( Ed25519 signature over the signature bytes above followed by the trusted text )
// The algorithm "Ed" signs the data itself; "ED" signs its BLAKE2b-512 hash.
//
// The update public key and the manifest's signature are each the Base64 text of such a file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "self_update_errors.h"

namespace qiro::self_update {

inline constexpr std::string_view kInvalidEncodingText = "Invalid encoding in minisign data";
inline constexpr std::string_view kVerificationFailedText = "The signature verification failed";
inline constexpr std::string_view kUnexpectedAlgorithmText = "Unexpected signature algorithm";
inline constexpr std::string_view kDifferentKeyText =
    "The signature was created with a different key than the one provided";

// Succeeds only when the signature, made by the key, covers exactly these bytes and its
// trusted comment.
[[nodiscard]] UpdateResult<std::monostate> verify_minisign(std::span<const std::uint8_t> data,
                                                           std::string_view signature_base64,
                                                           std::string_view public_key_base64);

}  // namespace qiro::self_update

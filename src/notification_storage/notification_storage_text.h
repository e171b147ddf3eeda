#pragma once
// Text rules of the stored records: lengths count UTF-8 bytes of the text as given, and
// emptiness is judged after trimming Unicode White_Space at both ends.

#include <optional>
#include <string>
#include <string_view>

#include "platform_credential_store.h"

namespace qiro::notification_storage {

// Not blank and at most max_bytes long, counted before trimming.
[[nodiscard]] bool is_filled_text(std::string_view text, std::size_t max_bytes);

// UTF-16 little-endian code units of a UTF-8 text, without a terminating zero; nullopt when the
// text is not valid UTF-8.
[[nodiscard]] std::optional<platform::SecretBytes> encode_utf16le(std::string_view utf8);

// The UTF-8 text of UTF-16 little-endian code units; nullopt for an odd number of bytes or an
// unpaired surrogate.
[[nodiscard]] std::optional<std::string> decode_utf16le(std::span<const unsigned char> blob);

}  // namespace qiro::notification_storage

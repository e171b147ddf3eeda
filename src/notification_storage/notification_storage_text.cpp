#include "notification_storage_text.h"

#include <cstdint>

#include "base_utf8.h"

namespace qiro::notification_storage {

bool is_filled_text(std::string_view text, std::size_t max_bytes) {
  return text.size() <= max_bytes && !base::is_blank(text);
}

std::optional<platform::SecretBytes> encode_utf16le(std::string_view utf8) {
  // Count first, so the secret is written once into a buffer of its final size.
  std::size_t units = 0;
  for (std::string_view rest = utf8; !rest.empty();) {
    const base::Utf8Character c = base::decode_utf8_character(rest);
    if (!c.length) return std::nullopt;
    units += c.value >= 0x10000 ? 2 : 1;
    rest.remove_prefix(c.length);
  }
  platform::SecretBytes blob(units * 2);
  unsigned char* out = blob.data();
  auto put = [&out](std::uint32_t unit) {
    *out++ = static_cast<unsigned char>(unit & 0xFF);
    *out++ = static_cast<unsigned char>(unit >> 8);
  };
  for (std::string_view rest = utf8; !rest.empty();) {
    const auto [c, length] = base::decode_utf8_character(rest);
    rest.remove_prefix(length);
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return blob;
}

std::optional<std::string> decode_utf16le(std::span<const unsigned char> blob) {
  if (blob.size() % 2) return std::nullopt;
  std::string out;
  // Two bytes never need more than three in UTF-8, so the text is never moved while it grows
  // and no stray copy of the secret is left behind.
  out.reserve(blob.size() / 2 * 3);
  auto refuse = [&out]() -> std::optional<std::string> {
    platform::wipe_secret(out);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < blob.size(); i += 2) {
    char32_t unit = blob[i] | (blob[i + 1] << 8);
    if (unit >= 0xDC00 && unit <= 0xDFFF) return refuse();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 3 >= blob.size()) return refuse();
      char32_t low = blob[i + 2] | (blob[i + 3] << 8);
      if (low < 0xDC00 || low > 0xDFFF) return refuse();
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    base::append_utf8(out, unit);
  }
  return out;
}

}  // namespace qiro::notification_storage

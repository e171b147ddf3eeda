#include "notification_storage_text.h"

#include <cstdint>

namespace qiro::notification_storage {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Decodes one character at the start of text; its length in bytes, or 0 when the bytes there
// are not valid UTF-8 (overlong forms, surrogates and values above U+10FFFF included).
std::size_t decode_one(std::string_view text, char32_t& out) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  std::size_t length;
  char32_t value;
  if (b0 < 0x80) {
    out = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    value = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    value = b0 & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return 0;
    value = (value << 6) | (b & 0x3F);
  }
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (overlong || surrogate || value > 0x10FFFF) return 0;
  out = value;
  return length;
}

// The start of the last character of text, if the bytes there form one.
std::size_t decode_last(std::string_view text, char32_t& out) {
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    const auto b = static_cast<unsigned char>(text[text.size() - length]);
    if ((b & 0xC0) == 0x80) continue;
    return decode_one(text.substr(text.size() - length), out) == length ? length : 0;
  }
  return 0;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  char32_t c;
  while (std::size_t length = decode_one(text, c)) {
    if (!is_white_space(c)) break;
    text.remove_prefix(length);
  }
  while (std::size_t length = decode_last(text, c)) {
    if (!is_white_space(c)) break;
    text.remove_suffix(length);
  }
  return text;
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

bool is_filled_text(std::string_view text, std::size_t max_bytes) {
  return text.size() <= max_bytes && !is_blank(text);
}

std::optional<platform::SecretBytes> encode_utf16le(std::string_view utf8) {
  // Count first, so the secret is written once into a buffer of its final size.
  std::size_t units = 0;
  for (std::string_view rest = utf8; !rest.empty();) {
    char32_t c;
    std::size_t length = decode_one(rest, c);
    if (!length) return std::nullopt;
    units += c >= 0x10000 ? 2 : 1;
    rest.remove_prefix(length);
  }
  platform::SecretBytes blob(units * 2);
  unsigned char* out = blob.data();
  auto put = [&out](std::uint32_t unit) {
    *out++ = static_cast<unsigned char>(unit & 0xFF);
    *out++ = static_cast<unsigned char>(unit >> 8);
  };
  for (std::string_view rest = utf8; !rest.empty();) {
    char32_t c;
    rest.remove_prefix(decode_one(rest, c));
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
    append_utf8(out, unit);
  }
  return out;
}

}  // namespace qiro::notification_storage

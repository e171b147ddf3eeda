#pragma once
// UTF-8 as the Unicode standard defines it (no overlong forms, no surrogates, nothing above
// U+10FFFF) and trimming of the characters with the Unicode White_Space property.

#include <cstddef>
#include <string>
#include <string_view>

namespace qiro::base {

// The character at the start of text and its length in bytes; length 0 when the bytes there do
// not form a valid UTF-8 character (text empty, truncated or broken).
struct Utf8Character {
  char32_t value = 0;
  std::size_t length = 0;
};
[[nodiscard]] Utf8Character decode_utf8_character(std::string_view text);

[[nodiscard]] bool is_valid_utf8(std::string_view text);

// Every byte that does not start a valid character becomes U+FFFD.
[[nodiscard]] std::string make_valid_utf8(std::string_view text);

void append_utf8(std::string& out, char32_t character);

[[nodiscard]] bool is_white_space(char32_t character);

// The text without White_Space characters at either end. Trimming stops at bytes that do not
// form a valid character.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

// Empty once trimmed.
[[nodiscard]] bool is_blank(std::string_view text);

}  // namespace qiro::base

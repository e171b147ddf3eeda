/*
 * Trims white space from both ends of UTF-8 text by decoding one code point at a time and testing
 * it against a fixed set. The front is stripped first, then the back, where the last character's
 * start is found by stepping back over continuation bytes. Either loop stops at bytes that do not
 * decode, so broken input stays in the result.
 */
#include "save_download_text.h"

#include <cstddef>
#include <optional>

namespace qiro::save_download {

namespace {

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// The code point that starts at `at`, or nullopt when the bytes there are not valid UTF-8.
std::optional<Decoded> decode_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t code_point = 0;
  if (lead < 0x80) return Decoded{lead, 1};
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // Checked before the loop, which would otherwise read past the end of a cut-off sequence.
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E3 80 80 gives 0x3, then 0xC0, then 0x3000, the
    // ideographic space.
    code_point = (code_point << 6) | (byte(at + i) & 0x3F);
  }
  return Decoded{code_point, length};
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    auto first = decode_at(text, 0);
    if (!first || !is_white_space(first->code_point)) break;
    text.remove_prefix(first->length);
  }
  while (!text.empty()) {
    // The last character starts at the last byte that is not a continuation byte.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    auto last = decode_at(text, start);
    // The character must end exactly where the text ends: in "x \x80" the step back finds the
    // blank, whose length 1 leaves the stray byte uncovered, so nothing is removed.
    if (!last || start + last->length != text.size() || !is_white_space(last->code_point)) break;
    text.remove_suffix(last->length);
  }
  return text;
}

}  // namespace qiro::save_download

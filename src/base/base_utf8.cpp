/*
 * Decodes, validates, repairs, encodes and trims UTF-8, with decode_utf8_character as the one
 * judge of what a valid character is. Validation and repair walk forward by the length it returns;
 * trimming from the back first looks for a possible start byte and hands it to the same decoder.
 * Length 0 means failure, so loops test it before they advance.
 */
#include "base_utf8.h"

namespace qiro::base {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The last character of text, if the bytes there form one.
Utf8Character decode_last(std::string_view text) {
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    const auto byte = static_cast<unsigned char>(text[text.size() - length]);
    if ((byte & 0xC0) == 0x80) continue;
    const Utf8Character last = decode_utf8_character(text.substr(text.size() - length));
    // The character must reach the very end: for "a\x80" the scan stops at "a", which decodes with
    // length 1 instead of 2, so the stray byte yields no character.
    return last.length == length ? last : Utf8Character{};
  }
  return {};
}

}  // namespace

Utf8Character decode_utf8_character(std::string_view text) {
  if (text.empty()) return {};
  // Where char is signed, bytes from 0x80 up would be negative and pass as ASCII without the cast.
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t value;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: E3 80 80 goes 0x3, 0xC0, 0x3000.
    value = (value << 6) | (byte & 0x3F);
  }
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (overlong || surrogate || value > 0x10FFFF) return {};
  return {value, length};
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = decode_utf8_character(text).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string make_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = decode_utf8_character(text).length;
    if (length == 0) {
      out += kReplacement;
      // Skipping a single byte lets decoding resume at the next one, so a truncated "\xE2\x82"
      // becomes two replacements.
      text.remove_prefix(1);
    } else {
      out += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // U+00A0 becomes C2 A0: the top bits give 2, the low six give 0x20.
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

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  for (Utf8Character first; (first = decode_utf8_character(text)).length && is_white_space(first.value);)
    text.remove_prefix(first.length);
  // Text emptied by the first loop decodes with length 0, which ends this one at once.
  for (Utf8Character last; (last = decode_last(text)).length && is_white_space(last.value);)
    text.remove_suffix(last.length);
  return text;
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace qiro::base

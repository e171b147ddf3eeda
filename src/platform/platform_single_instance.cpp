#include "platform_single_instance.h"

namespace qiro::platform {

namespace {

constexpr char kSeparator = '|';
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at the start of text, or 0 when it is not one.
std::size_t utf8_sequence_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::string make_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = utf8_sequence_length(text);
    if (length == 0) {
      out += kReplacement;
      text.remove_prefix(1);
    } else {
      out += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = utf8_sequence_length(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string encode_hand_over(std::optional<std::string_view> working_directory,
                             std::span<const std::string> arguments) {
  std::string payload;
  if (working_directory && is_valid_utf8(*working_directory)) payload += *working_directory;
  payload += kSeparator;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) payload += kSeparator;
    payload += make_valid_utf8(arguments[i]);
  }
  payload += '\0';
  return payload;
}

std::optional<HandOver> decode_hand_over(std::string_view payload) {
  if (payload.empty() || payload.size() > kLongestHandOver || payload.back() != '\0') return std::nullopt;
  std::string_view text = payload.substr(0, payload.size() - 1);
  if (text.find('\0') != std::string_view::npos || !is_valid_utf8(text)) return std::nullopt;
  std::vector<std::string> pieces;
  for (;;) {
    const std::size_t bar = text.find(kSeparator);
    pieces.emplace_back(text.substr(0, bar));
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  HandOver hand_over;
  hand_over.working_directory = std::move(pieces.front());
  pieces.erase(pieces.begin());
  hand_over.arguments = std::move(pieces);
  return hand_over;
}

}  // namespace qiro::platform

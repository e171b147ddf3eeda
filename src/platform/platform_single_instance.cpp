/*
 * Packs a launch's directory and arguments into one NUL-ended text and splits such a text again.
 */
#include "platform_single_instance.h"

#include "base_utf8.h"

namespace qiro::platform {

namespace {

constexpr char kSeparator = '|';

}  // namespace

std::string encode_hand_over(std::optional<std::string_view> working_directory,
                             std::span<const std::string> arguments) {
  std::string payload;
  // Without a usable directory the separator still follows, so arguments "app" and "x" give
  // "|app|x" and the first piece stays the directory.
  if (working_directory && base::is_valid_utf8(*working_directory)) payload += *working_directory;
  payload += kSeparator;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) payload += kSeparator;
    payload += base::make_valid_utf8(arguments[i]);
  }
  payload += '\0';
  return payload;
}

std::optional<HandOver> decode_hand_over(std::string_view payload) {
  // The empty check must come before back(), which needs at least one character.
  if (payload.empty() || payload.size() > kLongestHandOver || payload.back() != '\0') return std::nullopt;
  std::string_view text = payload.substr(0, payload.size() - 1);
  if (text.find('\0') != std::string_view::npos || !base::is_valid_utf8(text)) return std::nullopt;
  std::vector<std::string> pieces;
  for (;;) {
    const std::size_t bar = text.find(kSeparator);
    // Without a further bar, substr takes the whole rest, so even an empty text yields one piece
    // and front() below is valid.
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

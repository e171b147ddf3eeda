#pragma once
// The single-instance hand-over: the first process of a user keeps running; a later launch
// hands it its working directory and arguments and ends before it opens any window.
//
// Payload (UTF-8): the sender's working directory (empty when it cannot be read or is not
// valid UTF-8), one "|", then every command-line argument, the program path first, joined
// with "|", then one NUL byte. The receiver splits the text before the NUL at every "|": the
// first piece is the directory, the rest are the arguments (an argument holding "|" therefore
// arrives as two; the receiver ignores both anyway).

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform_result.h"

namespace qiro::platform {

struct HandOver {
  std::string working_directory;
  std::vector<std::string> arguments;

  friend bool operator==(const HandOver&, const HandOver&) = default;
};

// Longest payload a receiver accepts.
inline constexpr std::size_t kLongestHandOver = 1 << 20;

// Bytes that are not valid UTF-8 in an argument become U+FFFD; a directory that is not valid
// UTF-8 (or nullopt: unreadable) is sent empty.
[[nodiscard]] std::string encode_hand_over(std::optional<std::string_view> working_directory,
                                           std::span<const std::string> arguments);
// nullopt unless the payload ends in its one NUL, holds no other NUL, is valid UTF-8, has at
// least the directory piece and is no longer than kLongestHandOver.
[[nodiscard]] std::optional<HandOver> decode_hand_over(std::string_view payload);

enum class InstanceRole {
  First,       // this process holds the claim and receives later launches
  HandedOver,  // another process holds it and has been given the payload: end with code 0
  Independent  // another process holds it but cannot be reached: start as a normal instance
};

class SingleInstanceGuard {
 public:
  // Called on the event-loop thread of the first process for every later launch.
  using HandOverHandler = std::function<void(HandOver)>;

  virtual ~SingleInstanceGuard() = default;

  // Called once, before any window exists. For First the claim lasts as long as the guard.
  [[nodiscard]] virtual PlatformResult<InstanceRole> claim(std::string_view payload, HandOverHandler handler) = 0;
};

}  // namespace qiro::platform

#pragma once
// Decoding of a command's arguments: the values the host supplies (caller window, application,
// a managed object) and the page's values read from the JSON object by key. Each decoder
// answers its value or the argument error that names the command and the key.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host_command_call.h"
#include "host_command_outcome.h"
#include "host_running_app.h"
#include "host_managed_state.h"

namespace qiro::lib {

// Everything a decoder may read; all references outlive the decoding.
struct DecodeInput {
  std::string_view command;
  const CommandCall& call;
  HostApp& app;
  const ManagedState& state;
};

template <typename T>
using Decoded = base::Result<T, CommandError>;

// The page's window; gates compare its label byte for byte.
struct CallerWindow {
  std::string label;
};

// "invalid argument `<key>` of command `<command>`: <problem>"
[[nodiscard]] std::string argument_error_text(std::string_view command, std::string_view key,
                                              std::string_view problem);
[[nodiscard]] CommandOutcome argument_error(std::string_view command, std::string_view key,
                                            std::string_view problem);

namespace args {

// The calling window; refused when the caller is not a window with a single web view.
struct Window {
  using value_type = CallerWindow;
  [[nodiscard]] Decoded<value_type> decode(const DecodeInput& input) const;
};

// The application; always there.
struct App {
  using value_type = HostApp*;
  [[nodiscard]] Decoded<value_type> decode(const DecodeInput& input) const { return &input.app; }
};

// One managed object, looked up by its type; refused when none is registered.
template <typename T>
struct State {
  using value_type = std::shared_ptr<T>;
  std::string_view type_name;

  [[nodiscard]] Decoded<value_type> decode(const DecodeInput& input) const {
    if (auto object = input.state.find<T>()) return object;
    return base::Error<CommandError>{
        CommandError::InvalidArgument,
        argument_error_text(input.command, "state", std::string(type_name) + " is not managed")};
  }
};

// A JSON string.
struct String {
  using value_type = std::string;
  std::string_view key;
  [[nodiscard]] Decoded<value_type> decode(const DecodeInput& input) const;
};

// A JSON string or null; an absent key counts as null.
struct StringOrNull {
  using value_type = std::optional<std::string>;
  std::string_view key;
  [[nodiscard]] Decoded<value_type> decode(const DecodeInput& input) const;
};

// A JSON integer from 0 to 2^64 - 1, written without fraction or exponent; "10", -1 and
// 1500.5 are refused.
struct Unsigned64 {
  using value_type = std::uint64_t;
  std::string_view key;
  [[nodiscard]] Decoded<value_type> decode(const DecodeInput& input) const;
};

// A JSON object or array, passed on as it came; the record's own parser judges it.
struct ObjectOrArray {
  using value_type = nlohmann::json;
  std::string_view key;
  [[nodiscard]] Decoded<value_type> decode(const DecodeInput& input) const;
};

// A record sent as a JSON object or array and read by its own parser (`parse` answers a
// Result whose error carries a text); the parser's problem is the argument error.
template <typename T, auto parse>
struct Record {
  using value_type = T;
  std::string_view key;

  [[nodiscard]] Decoded<value_type> decode(const DecodeInput& input) const {
    auto raw = ObjectOrArray{key}.decode(input);
    if (!raw.ok()) return raw.error();
    auto parsed = parse(raw.value());
    if (!parsed.ok())
      return base::Error<CommandError>{CommandError::InvalidArgument,
                                       argument_error_text(input.command, key, parsed.error().text)};
    return std::move(parsed).value();
  }
};

}  // namespace args
}  // namespace qiro::lib

/*
 * Turns one command call into typed values, or into an error that names the command and the key.
 * Decoders for page values first go through page_value, which settles whether there is a JSON
 * object to read, and then check the type themselves. Window reads only the call's label, so it
 * works with raw bytes too. Decoded values are copies and do not depend on the call afterwards.
 */
#include "host_command_arguments.h"

#include <limits>

namespace qiro::lib {

std::string argument_error_text(std::string_view command, std::string_view key, std::string_view problem) {
  std::string text = "invalid argument `";
  text += key;
  text += "` of command `";
  text += command;
  text += "`: ";
  text += problem;
  return text;
}

// Gives the same kind and text as a decoder's refusal, but as a finished command outcome.
CommandOutcome argument_error(std::string_view command, std::string_view key, std::string_view problem) {
  return command_failure(CommandError::InvalidArgument, argument_error_text(command, key, problem));
}

namespace {

// T appears only in the return type, so callers have to name it.
template <typename T>
Decoded<T> refuse(const DecodeInput& input, std::string_view key, std::string_view problem) {
  return base::Error<CommandError>{CommandError::InvalidArgument, argument_error_text(input.command, key, problem)};
}

// The value under the key; nullptr when absent. Fails when there is no JSON object to read.
Decoded<const nlohmann::json*> page_value(const DecodeInput& input, std::string_view key) {
  const auto& arguments = input.call.arguments;
  // Absent arguments mean raw bytes; this check must come first, as the next one reads through the
  // optional.
  if (!arguments) return refuse<const nlohmann::json*>(input, key, "the arguments were sent as raw bytes, not a JSON object");
  if (!arguments->is_object()) return refuse<const nlohmann::json*>(input, key, "the arguments are not a JSON object");
  auto it = arguments->find(key);
  // The pointer leads into the call's own arguments. A key present with the value null gives a
  // non-null pointer to a JSON null, which lets decoders tell it from an absent key.
  return it == arguments->end() ? nullptr : &*it;
}

constexpr std::string_view kMissingKey = "missing required key";

}  // namespace

namespace args {

Decoded<CallerWindow> Window::decode(const DecodeInput& input) const {
  if (!input.call.window_label) {
    return refuse<CallerWindow>(input, "window", "the caller is not a window with a single web view");
  }
  return CallerWindow{*input.call.window_label};
}

Decoded<std::string> String::decode(const DecodeInput& input) const {
  auto found = page_value(input, key);
  // Passes the error on unchanged; only the result type differs.
  if (!found.ok()) return found.error();
  const nlohmann::json* value = found.value();
  if (value == nullptr) return refuse<std::string>(input, key, kMissingKey);
  if (!value->is_string()) return refuse<std::string>(input, key, "expected a string");
  return value->get<std::string>();
}

Decoded<std::optional<std::string>> StringOrNull::decode(const DecodeInput& input) const {
  auto found = page_value(input, key);
  if (!found.ok()) return found.error();
  const nlohmann::json* value = found.value();
  // Absent and null meet here, while String answers them with two different problems.
  if (value == nullptr || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) return refuse<std::optional<std::string>>(input, key, "expected a string or null");
  return std::optional<std::string>{value->get<std::string>()};
}

Decoded<std::uint64_t> Unsigned64::decode(const DecodeInput& input) const {
  auto found = page_value(input, key);
  if (!found.ok()) return found.error();
  const nlohmann::json* value = found.value();
  if (value == nullptr) return refuse<std::uint64_t>(input, key, kMissingKey);
  // The JSON reader keeps integers written without fraction or exponent as integers; anything
  // else (1500.5, 1e3, a number beyond 64 bits) arrives as a float and is refused.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  // Reached by integers stored as signed, such as values built in C++ from an int. Unsigned values
  // must be handled before this, because 2^64 - 1 read as int64_t would come out as -1 and be
  // refused.
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value->get<std::int64_t>());
  }
  return refuse<std::uint64_t>(input, key, "expected a non-negative integer that fits in 64 bits");
}

Decoded<nlohmann::json> ObjectOrArray::decode(const DecodeInput& input) const {
  auto found = page_value(input, key);
  if (!found.ok()) return found.error();
  const nlohmann::json* value = found.value();
  if (value == nullptr) return refuse<nlohmann::json>(input, key, kMissingKey);
  if (!value->is_object() && !value->is_array()) return refuse<nlohmann::json>(input, key, "expected an object or an array");
  return *value;
}

}  // namespace args
}  // namespace qiro::lib

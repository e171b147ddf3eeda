#pragma once
// One call of a native command as the host hands it to the command handler.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host_command_outcome.h"

namespace qiro::lib {

struct CommandCall {
  std::string name;
  // nullopt when the page sent raw bytes instead of a JSON object.
  std::optional<nlohmann::json> arguments;
  // Known natively, never taken from the page; nullopt when the caller is not a window with a
  // single web view.
  std::optional<std::string> window_label;
  // Consumed exactly once; may be called from any thread.
  std::function<void(CommandOutcome)> reply;
};

// Answers true when the name is one of its commands (the reply is then sent, now or by a
// task); false when it is not, and the host refuses the call with its own not-found error.
using CommandHandler = std::function<bool(CommandCall)>;

}  // namespace qiro::lib

#pragma once
// What a native command answers: a JSON value (null for commands without a result), or an
// error whose text is the reply the page receives as the rejection of its call. Values are
// ordered JSON, so a record's reply keeps its declared key order on the wire.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "base_result.h"

namespace qiro::lib {

enum class CommandError {
  InvalidArgument,  // an argument is missing or has the wrong type or range
  Denied,           // the calling window may not use this command
  Failed,           // the command's own checks or work failed
  Unanswered,       // the process is ending: the call is never answered, its promise stays pending
};

using CommandOutcome = base::Result<nlohmann::ordered_json, CommandError>;

[[nodiscard]] inline CommandOutcome command_failure(CommandError kind, std::string text) {
  return base::Error<CommandError>{kind, std::move(text)};
}

}  // namespace qiro::lib

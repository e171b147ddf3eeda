/*
 * Looks commands up by exact name, compares window labels with a gate, and turns a blocking job
 * that yields no outcome into a Failed reply.
 */
#include "host_command_table.h"

#include <algorithm>
#include <string>

namespace qiro::lib {

CommandOutcome CommandContext::run_blocking(std::function<CommandOutcome()> job) const {
  std::optional<CommandOutcome> outcome = runtime.run_blocking(std::move(job));
  if (!outcome) return command_failure(CommandError::Failed, std::string(kCredentialTaskFailedText));
  return std::move(*outcome);
}

bool Gate::admits(std::string_view label) const {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  // When two entries share a name, the earlier one wins.
  auto it = std::find_if(table.begin(), table.end(), [name](const CommandEntry& entry) { return entry.name == name; });
  // Points into the table's own storage.
  return it == table.end() ? nullptr : &*it;
}

}  // namespace qiro::lib

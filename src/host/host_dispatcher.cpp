#include "host_dispatcher.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace qiro::lib {

namespace {

// The one place where a fault inside a command becomes a reply; nothing throws past it.
CommandOutcome run_guarded(const CommandEntry& entry, const CommandContext& context, const CommandCall& call) {
  try {
    return entry.run(context, call);
  } catch (const std::exception&) {
  } catch (...) {
  }
  return command_failure(CommandError::Failed, "command `" + std::string(entry.name) + "` failed unexpectedly");
}

}  // namespace

CommandDispatcher::CommandDispatcher(HostApp& app, ManagedState& state, TaskRuntime& runtime,
                                     std::span<const CommandEntry> table)
    : app_(app), state_(state), runtime_(runtime), table_(table) {}

bool CommandDispatcher::dispatch(CommandCall call) {
  const CommandEntry* entry = find_command(table_, call.name);
  if (entry == nullptr) return false;

  const CommandContext context{app_, state_, runtime_, entry->name};
  if (entry->mode == CommandMode::Synchronous) {
    CommandOutcome outcome = run_guarded(*entry, context, call);
    answer(std::move(call.reply), std::move(outcome));
    return true;
  }

  // The task owns the call; the reply handle is copied out first so that a runtime that
  // refuses the task can still answer.
  auto reply = call.reply;
  auto owned = std::make_shared<CommandCall>(std::move(call));
  const bool started = runtime_.spawn([this, entry, context, owned] {
    CommandOutcome outcome = run_guarded(*entry, context, *owned);
    answer(std::move(owned->reply), std::move(outcome));
  });
  if (!started) {
    reply(command_failure(CommandError::Failed, "command `" + std::string(entry->name) +
                                                    "` cannot start: the shell is shutting down"));
  }
  return true;
}

void CommandDispatcher::answer(std::function<void(CommandOutcome)> reply, CommandOutcome outcome) {
  if (outcome.ok() || outcome.error().kind != CommandError::Unanswered) return reply(std::move(outcome));
  std::lock_guard lock(unanswered_mutex_);
  unanswered_.push_back(std::move(reply));
}

CommandHandler CommandDispatcher::handler() {
  return [this](CommandCall call) { return dispatch(std::move(call)); };
}

}  // namespace qiro::lib

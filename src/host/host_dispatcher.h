#pragma once
// The one entry of the pages into the shell's own commands. The host hands it every call that
// is not a framework command.

#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "host_command_call.h"
#include "host_command_table.h"
#include "host_running_app.h"
#include "host_managed_state.h"
#include "host_task_runtime.h"

namespace qiro::lib {

class CommandDispatcher {
 public:
  // All three outlive the dispatcher and every task it started: destroy the runtime first.
  CommandDispatcher(HostApp& app, ManagedState& state, TaskRuntime& runtime, std::span<const CommandEntry> table);

  // False when the name is not in the table: nothing was done and the reply was not used, so
  // the host answers its own not-found error. True otherwise: a synchronous command has been
  // answered before this returns; an asynchronous one is answered exactly once by its task.
  // Called on the event-loop thread. Nothing throws past it.
  [[nodiscard]] bool dispatch(CommandCall call);

  // This dispatcher as the host's command handler; the dispatcher outlives the handler.
  [[nodiscard]] CommandHandler handler();

 private:
  // Sends the outcome, unless it is Unanswered.
  void answer(std::function<void(CommandOutcome)> reply, CommandOutcome outcome);

  HostApp& app_;
  ManagedState& state_;
  TaskRuntime& runtime_;
  std::span<const CommandEntry> table_;
  // The replies of calls left unanswered because the process is ending: kept, so that no
  // dropped handle answers for them.
  std::mutex unanswered_mutex_;
  std::vector<std::function<void(CommandOutcome)>> unanswered_;
};

}  // namespace qiro::lib

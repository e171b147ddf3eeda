#pragma once
// The shell's own commands: the table the dispatcher runs and the window gates it names.

#include <functional>
#include <span>

#include "host_command_table.h"
#include "host_running_app.h"

namespace qiro::lib {

// The window gates and their refusal texts.
[[nodiscard]] const Gate& desktop_state_gate();
[[nodiscard]] const Gate& notification_tray_gate();
[[nodiscard]] const Gate& notification_profile_read_gate();
[[nodiscard]] const Gate& notification_profile_mutation_gate();
[[nodiscard]] const Gate& refresh_lease_gate();

// The 18 commands of the shell.
[[nodiscard]] std::span<const CommandEntry> command_table();

// For a task on the pool: asks the application's exit from the event loop's own thread.
[[nodiscard]] std::function<void(int)> exit_from_main_thread(HostApp& app);

}  // namespace qiro::lib

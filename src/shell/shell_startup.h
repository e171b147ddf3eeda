#pragma once
// The shell's entry: everything from the process entry to the running event loop.
//
// run, in order: the application builder; the plugins (single-instance guard, opener,
// updater, desktop notifications, launch at login); the setup hook, the window-event handler
// and the command handler; the generated context, built on a thread of its own with an 8 MiB
// stack and joined at once; the application built from both (the single-instance guard
// decides first, before any window: a second launch hands over and ends with code 0); then
// the event loop, whose first turn creates the configured windows and runs the setup hook.
// Every failure on this road writes one line to standard error and ends the process with
// code 101.

#include <functional>
#include <string>
#include <vector>

#include "config_assets.h"
#include "config_context.h"
#include "shell_callback_context.h"
#include "host_command_call.h"

namespace qiro::lib {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// What a test or benchmark build adds to the real program.
struct StartOptions {
  // Asked before the shell's own commands.
  CommandHandler extra_commands;
  // Run in every host page after the bridge and the plugins' scripts.
  std::vector<std::string> extra_page_scripts;
};

[[noreturn]] void run();
[[noreturn]] void run_with(const StartOptions& options);

// The body of the context thread.
[[nodiscard]] config::GeneratedContext build_context_on_large_stack(const config::EmbeddedAssets& assets);
// Spawns the context thread with an 8 MiB stack and joins it; a thread that cannot start or a
// build that fails ends the process with code 101.
[[nodiscard]] config::GeneratedContext build_context_on_thread(const config::EmbeddedAssets& assets);
// The same for any build of the context.
[[nodiscard]] config::GeneratedContext run_on_context_thread(const std::function<config::GeneratedContext()>& build);

enum class RunEvent {
  Ready,          // the loop's first turn
  Resumed,        // the loop woke from polling; this loop waits instead, so it never comes
  ExitRequested,
  Exit,
};

// Acts only on Resumed: power Active, lock state re-probed, main-window state copied.
void handle_run_event(App& app, RunEvent event);

// A later launch handed over: its arguments and directory change nothing; the main window is
// shown and focused.
void handle_second_instance(App& app, const std::vector<std::string>& arguments, const std::string& working_directory);

}  // namespace qiro::lib

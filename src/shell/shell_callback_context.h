#pragma once
// What the program's callbacks (setup hook, window events, run events, second launch) are
// given: the configuration, the managed services, the windows and the application.

#include <string>
#include <string_view>
#include <vector>

#include "config_context.h"
#include "host_running_app.h"
#include "host_managed_state.h"
#include "platform_window_system.h"

namespace qiro::lib {

struct App {
  const config::GeneratedContext& context;
  ManagedState& state;
  platform::WindowSystem& windows;
  HostApp& host;
};

// This process's command line as the kernel holds it, the program first.
[[nodiscard]] std::vector<std::string> process_command_line();

// A service the program cannot run without is not managed: one line on standard error, exit
// code 101.
[[noreturn]] void fail_missing_state(std::string_view type_name);

}  // namespace qiro::lib

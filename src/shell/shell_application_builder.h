#pragma once
// The application as the program assembles it: plugins and callbacks registered in order on
// a builder, then built from the generated context. Building opens the display, creates the
// host and the windows' web context, and initialises the plugins in registration order; a
// plugin may end the process there (the single-instance guard on a second launch). Running
// creates the configured windows on the loop's first turn, runs the setup hook and then the
// loop until the application is asked to exit.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config_context.h"
#include "shell_callback_context.h"
#include "host_command_call.h"
#include "host_page_host.h"
#include "shell_setup.h"
#include "shell_startup.h"
#include "host_task_runtime.h"

namespace qiro::lib {

class Application;

enum class PluginStart { Continue, EndProcess };

struct Plugin {
  std::string name;
  // Run in every host page, after the bridge.
  std::vector<std::string> page_scripts;
  // Called while the application is built; empty when the plugin has nothing to start.
  std::function<PluginStart(Application&)> initialize;
};

using SetupHook = std::function<SetupResult(App&)>;
using WindowEventCallback = std::function<bool(App&, std::string_view label, HostWindowEvent event)>;
using CommandHandlerFactory = std::function<CommandHandler(Application&)>;
using RunEventCallback = std::function<void(App&, RunEvent)>;

class ApplicationBuilder {
 public:
  ApplicationBuilder& plugin(Plugin plugin);
  ApplicationBuilder& setup(SetupHook hook);
  ApplicationBuilder& on_window_event(WindowEventCallback callback);
  ApplicationBuilder& invoke_handler(CommandHandlerFactory factory);

  // A failure ends the process with code 101; a plugin that ends it does so with code 0.
  [[nodiscard]] std::unique_ptr<Application> build(config::GeneratedContext context);

 private:
  friend class Application;
  std::vector<Plugin> plugins_;
  SetupHook setup_;
  WindowEventCallback window_event_;
  CommandHandlerFactory invoke_handler_;
};

class Application {
 public:
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  [[nodiscard]] App& app();
  [[nodiscard]] Host& host();
  [[nodiscard]] ManagedState& state();
  [[nodiscard]] TaskRuntime& runtime();
  [[nodiscard]] const config::GeneratedContext& context() const;
  // Keeps a plugin's object for the life of the application.
  void retain(std::shared_ptr<void> object);

  // The process ends inside: with the code given to exit, after the windows are closed.
  [[noreturn]] void run(RunEventCallback on_run_event);

 private:
  friend class ApplicationBuilder;
  class Private;
  explicit Application(std::unique_ptr<Private> p);
  std::unique_ptr<Private> private_;
};

// The single-instance guard, registered first: a second launch hands over its working
// directory and arguments and the process ends with code 0.
[[nodiscard]] Plugin single_instance_plugin(std::function<void(App&, const std::vector<std::string>&, const std::string&)> on_second_instance);

}  // namespace qiro::lib

/*
 * Assembles the desktop application on Linux and drives it from the first toolkit call to the end
 * of the process. The build makes one heap object that holds the services, host, windows and
 * runtime, wires host and windows to each other, and lets the plugins act before the data folder
 * is made and the windows are started. Running queues the first-turn work, enters the loop and
 * finishes by ending the process, so control does not return to the caller. Checked failures end
 * the process on the spot, so later steps can rely on the earlier ones.
 */
#include "shell_application_builder.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "desktop_state_notifier.h"
#include "host_app_identity.h"
#include "host_bridge_script.h"
#include "shell_main_window.h"
#include "platform_autostart_linux.h"
#include "platform_desktop_notifier_linux.h"
#include "platform_launcher_badge_linux.h"
#include "platform_opener_linux.h"
#include "platform_single_instance_linux.h"
#include "platform_webview_linux.h"

namespace qiro::lib {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail_build(std::string_view why) {
  config::fail_start_up("unable to build the application: " + std::string(why));
}

// Ends the process at once with the code; the detached watcher and the web processes go
// with it.
[[noreturn]] void end_process(int code) {
  // _Exit runs no destructors or exit handlers and need not flush stdio, so buffered output is
  // written out first.
  std::fflush(nullptr);
  std::_Exit(code);
}

// A process started in a folder that was since deleted has no current path; the error_code form
// lets that become nullopt where the plain form would throw.
std::optional<std::string> working_directory() {
  std::error_code error;
  const fs::path current = fs::current_path(error);
  if (error) return std::nullopt;
  return current.string();
}

// The hidden service window costs a web process of its own and has nothing to show: it starts
// once the main page has painted, or after this long should that never be reported.
constexpr guint kLateWindowsFallbackMs = 3000;

// The one test that splits the configured windows: its negation picks the first batch and the test
// itself the late batch, so a window falls in exactly one of them.
bool starts_late(const config::WindowConfig& window) { return window.label == config::kNotificationServiceWindowLabel; }

}  // namespace

// Members are destroyed in reverse order, so app goes before the windows, host, state and context
// it refers to; keep those declared above it. The object lives on the heap and keeps its address
// when its owning pointer is moved, which those references and the captured pointers depend on.
class Application::Private {
 public:
  config::GeneratedContext context;
  ManagedState state;
  platform::LinuxUrlOpener opener;
  std::unique_ptr<platform::LinuxLaunchAtLogin> launch_at_login;
  std::unique_ptr<platform::LinuxLauncherBadge> badge;
  std::unique_ptr<platform::LibnotifyDesktopNotifier> notifier;
  std::unique_ptr<Host> host;
  std::unique_ptr<platform::GtkWindowSystem> windows;
  std::unique_ptr<TaskRuntime> runtime;
  std::unique_ptr<App> app;
  std::vector<std::shared_ptr<void>> kept;
  SetupHook setup;
  WindowEventCallback window_event;
  bool late_windows_created = false;

  void create_late_windows() {
    // Both the first paint and the timeout lead here. The flag is set before the windows are made,
    // so whichever comes second does nothing.
    if (late_windows_created) return;
    late_windows_created = true;
    auto created = host->create_configured_windows(starts_late);
    if (!created) config::fail_start_up("unable to create the configured windows: " + created.error().text);
  }
};

ApplicationBuilder& ApplicationBuilder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

ApplicationBuilder& ApplicationBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::on_window_event(WindowEventCallback callback) {
  window_event_ = std::move(callback);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::invoke_handler(CommandHandlerFactory factory) {
  invoke_handler_ = std::move(factory);
  return *this;
}

std::unique_ptr<Application> ApplicationBuilder::build(config::GeneratedContext context) {
  // The event loop first.
  auto toolkit = platform::GtkWindowSystem::initialize_toolkit();
  if (!toolkit) fail_build(toolkit.error().text);

  auto p = std::make_unique<Application::Private>();
  p->context = std::move(context);
  const std::string& identifier = p->context.identity.identifier;
  // Checked before the identifier goes into the data folder, the launch-at-login helper and the
  // .desktop name.
  if (!is_valid_app_identifier(identifier)) fail_build(kInvalidAppIdentifierText);
  auto data_folder = app_data_folder(identifier);
  if (!data_folder) fail_build("cannot determine the application data folder");

  std::error_code error;
  // The link gives the path of the running program whatever argv[0] says. A failed read yields an
  // empty path and does not end the build.
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  p->launch_at_login = std::make_unique<platform::LinuxLaunchAtLogin>(
      platform::default_autostart_folder().value_or(fs::path()), identifier, p->context.identity.product_name,
      executable);
  p->badge = std::make_unique<platform::LinuxLauncherBadge>(identifier + ".desktop");
  p->notifier = std::make_unique<platform::LibnotifyDesktopNotifier>(p->context.identity.product_name);
  p->host = std::make_unique<Host>(p->context, HostFacilities{p->opener, *p->launch_at_login, *p->badge, *p->notifier});
  platform::WebContextOptions web{std::string(kHostScheme), *data_folder / "webview", std::string(kMessageHandlerName)};
#if QIRO_DEVELOPMENT_BUILD
  const auto arguments = process_command_line();
  if (std::find(arguments.begin(), arguments.end(), "--automation") != arguments.end()) {
    web.automation_window = std::string(config::kMainWindowLabel);
    // The desktop tests read the toast cards and the call's pop-out a person would see.
    web.automation_observed_windows = {std::string(config::kToastWindowLabel), std::string(config::kCallPipWindowLabel)};
  }
#endif
  // The two need each other: the windows take the host when constructed, so the host must exist
  // first and learns of the windows afterwards through attach.
  p->windows = std::make_unique<platform::GtkWindowSystem>(std::move(web), *p->host);
  p->host->attach(*p->windows);
  p->runtime = std::make_unique<TaskRuntime>();
  p->app = std::make_unique<App>(App{p->context, p->state, *p->windows, *p->host});
  p->setup = setup_;
  p->window_event = window_event_;
  // The plugins below take an Application, so the object is wrapped now, although its windows are
  // not started yet.
  std::unique_ptr<Application> application(new Application(std::move(p)));

  // The plugins, in the order they were registered; the single-instance guard is first, so
  // a second launch ends before anything else starts.
  for (const Plugin& plugin : plugins_) {
    // A plugin without initialize still adds its scripts. EndProcess leaves at once, so neither
    // that plugin's scripts nor the plugins after it are reached.
    if (plugin.initialize && plugin.initialize(*application) == PluginStart::EndProcess) end_process(0);
    for (const auto& script : plugin.page_scripts) application->host().add_page_script(script);
  }

  // The application data folder is the user's own; the web data lives inside it.
  fs::create_directories(*data_folder, error);
  // An existing folder is no error for create_directories, so chmod also sets the mode on a folder
  // left by an earlier run.
  if (error || ::chmod(data_folder->c_str(), 0700) != 0) fail_build("cannot create the application data folder");
  auto started = application->private_->windows->start();
  if (!started) fail_build(started.error().text);

  Application::Private& q = *application->private_;
  // The factory runs after the plugins have been initialised, so it can use what they set up on
  // the application.
  if (invoke_handler_) q.host->set_command_handler(invoke_handler_(*application));
  if (q.window_event) {
    // q is captured by reference and belongs to the application, so the handler must not be called
    // once the application is gone.
    q.host->set_window_event_handler([&q](std::string_view label, HostWindowEvent event) {
      return q.window_event(*q.app, label, event);
    });
  }
  return application;
}

Application::Application(std::unique_ptr<Private> p) : private_(std::move(p)) {}

Application::~Application() = default;

App& Application::app() { return *private_->app; }
Host& Application::host() { return *private_->host; }
ManagedState& Application::state() { return private_->state; }
TaskRuntime& Application::runtime() { return *private_->runtime; }
const config::GeneratedContext& Application::context() const { return private_->context; }
void Application::retain(std::shared_ptr<void> object) { private_->kept.push_back(std::move(object)); }

void Application::run(RunEventCallback on_run_event) {
  Private& p = *private_;
  // The loop's first turn: the configured windows in order (the late ones wait for main's first
  // paint), then the setup hook.
  p.windows->run_on_main_thread([&p, on_run_event] {
    if (on_run_event) on_run_event(*p.app, RunEvent::Ready);
    auto windows = p.host->create_configured_windows([](const config::WindowConfig& window) { return !starts_late(window); });
    if (!windows) config::fail_start_up("unable to create the configured windows: " + windows.error().text);
    p.host->set_first_paint_handler([&p](std::string_view label) {
      if (label == config::kMainWindowLabel) p.create_late_windows();
    });
    // If main paints after 800 ms, the late windows come then and the call at 3000 ms finds the
    // flag set. G_SOURCE_REMOVE keeps the timer from repeating. GLib takes a plain function
    // pointer, which allows no captures, so p travels as the data argument.
    g_timeout_add(kLateWindowsFallbackMs, [](gpointer data) {
      static_cast<Private*>(data)->create_late_windows();
      return G_SOURCE_REMOVE;
    }, &p);
    if (p.setup) {
      auto done = p.setup(*p.app);
      if (!done) config::fail_start_up("the setup hook failed: " + done.error().text);
    }
  });
  const int code = p.windows->run();
  // Exit is reported while the windows still exist, because App holds a reference to them that the
  // reset below would leave dangling.
  if (on_run_event) on_run_event(*p.app, RunEvent::Exit);
  // Closing the web views lets their pages finish writing the shared storage.
  p.windows.reset();
  end_process(code);
}

Plugin single_instance_plugin(
    std::function<void(App&, const std::vector<std::string>&, const std::string&)> on_second_instance) {
  Plugin plugin;
  plugin.name = "single-instance";
  plugin.initialize = [on_second_instance = std::move(on_second_instance)](Application& application) {
    const std::string& identifier = application.context().identity.identifier;
    auto folder = platform::runtime_folder(identifier);
    if (!folder) fail_build("cannot determine the runtime folder");
    const SingleInstancePaths paths = single_instance_paths(*folder, identifier);
    auto guard = std::make_shared<platform::LinuxSingleInstanceGuard>(paths.lock_file, paths.socket);
    // The payload is prepared before the role is known, since claim both finds out whether another
    // instance is running and hands over to it.
    const std::string payload = platform::encode_hand_over(working_directory(), process_command_line());
    App& app = application.app();
    auto role = guard->claim(payload, [&app, on_second_instance](platform::HandOver hand_over) {
      on_second_instance(app, hand_over.arguments, hand_over.working_directory);
    });
    if (!role) fail_build(role.error().text);
    // build() turns this into exit code 0, before the later plugins and the data folder are
    // reached.
    if (role.value() == platform::InstanceRole::HandedOver) return PluginStart::EndProcess;
    // The local pointer is the owner made here, so without this the guard could be destroyed on
    // return while the application is still running.
    application.retain(std::move(guard));
    return PluginStart::Continue;
  };
  return plugin;
}

}  // namespace qiro::lib

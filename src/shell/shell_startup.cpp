/*
 * Builds the application from its plugins, setup hook and handlers, and runs its event loop.
 * `run_with` first fills the builder, then has the context built on a separate thread with a
 * larger stack, and passes it to `build`. Only with the application at hand can the command
 * handler be made, since its dispatcher needs the application's host, state and runtime.
 */
#include "shell_startup.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>

#include "desktop_state_authority.h"
#include "shell_application_builder.h"
#include "host_bridge_script.h"
#include "host_dispatcher.h"
#include "shell_command_table.h"
#include "shell_main_window.h"
#include "shell_setup.h"

namespace qiro::lib {

namespace {

// Lives on the starting thread's stack and is lent to the context thread, which is joined before
// it goes out of scope. `context` stays empty if the build throws, and that is how the failure is
// reported back.
struct ContextJob {
  const std::function<config::GeneratedContext()>* build = nullptr;
  std::optional<config::GeneratedContext> context;
};

// No exception may leave a thread's start function, as that would terminate the process before the
// caller could report the failure. Hence the catch-all, which prints nothing.
void* context_thread_body(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context.emplace((*job->build)());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "generated context: %s\n", error.what());
  } catch (...) {
  }
  return nullptr;
}

// The shell's own commands, after whatever the build adds.
CommandHandler command_handler(Application& application, CommandHandler extra) {
  // Shared, so that copies of the returned handler use one dispatcher.
  auto dispatcher = std::make_shared<CommandDispatcher>(application.host(), application.state(), application.runtime(),
                                                     command_table());
  return [dispatcher, extra = std::move(extra)](CommandCall call) {
    // `call` is not moved here because the dispatcher still needs it when `extra` declines.
    if (extra && extra(call)) return true;
    return dispatcher->dispatch(std::move(call));
  };
}

}  // namespace

config::GeneratedContext build_context_on_large_stack(const config::EmbeddedAssets& assets) {
  return config::build_generated_context(assets);
}

config::GeneratedContext build_context_on_thread(const config::EmbeddedAssets& assets) {
  return run_on_context_thread([&assets] { return build_context_on_large_stack(assets); });
}

config::GeneratedContext run_on_context_thread(const std::function<config::GeneratedContext()>& build) {
  ContextJob job{&build, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // The pthread calls return their error code and do not set `errno`. The first failure is kept in
  // `error`, and no thread is created after it.
  int error = pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, &context_thread_body, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    config::fail_start_up(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  }
  // Linux allows 15 characters for a thread name. The call must precede the join, after which the
  // thread id is no longer valid.
  pthread_setname_np(thread, "qiro-context");
  pthread_join(thread, nullptr);
  if (!job.context) config::fail_start_up("the generated context failed fatally during creation");
  return std::move(*job.context);
}

void handle_run_event(App& app, RunEvent event) {
  if (event != RunEvent::Resumed) return;
  auto authority = app.state.find<desktop_state::DesktopStateAuthority>();
  if (!authority) fail_missing_state("DesktopStateAuthority");
  authority->set_power_state(desktop_state::PowerState::Active);
  authority = app.state.find<desktop_state::DesktopStateAuthority>();
  if (!authority) fail_missing_state("DesktopStateAuthority");
  authority->refresh_lock_state();
  sync_main_window_state(app);
}

void handle_second_instance(App& app, const std::vector<std::string>&, const std::string&) { show_main_window(app); }

void run() { run_with({}); }

void run_with(const StartOptions& options) {
  ApplicationBuilder builder;
  builder.plugin(single_instance_plugin(&handle_second_instance))
      .plugin({"opener", {opener_link_script()}, nullptr})
      // The updater's commands come with their feature; until then the host answers that they
      // are not available.
      .plugin({"updater", {}, nullptr})
      .plugin({"notification", {notification_page_script()}, nullptr})
      .plugin({"autostart", {}, nullptr});
  if (!options.extra_page_scripts.empty()) builder.plugin({"build-additions", options.extra_page_scripts, nullptr});
  builder.setup([](App& app) { return setup_app(app, system_setup_environment()); })
      .on_window_event(&handle_window_event)
      .invoke_handler([extra = options.extra_commands](Application& application) {
        return command_handler(application, extra);
      });

  auto application = builder.build(build_context_on_thread(config::embedded_assets()));
  application->run(&handle_run_event);
}

}  // namespace qiro::lib

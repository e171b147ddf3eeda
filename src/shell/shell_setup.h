#pragma once
// The setup hook, the composition root of the native side: it runs once on the event-loop
// thread after the configured windows exist, creates the long-lived services and hands them
// to the managed state, starts the desktop-state watcher, and fits the main window to its
// monitor. Any error it returns ends the process.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base_result.h"
#include "shell_callback_context.h"
#include "platform_lock_probe.h"
#include "platform_tray.h"
#include "save_download_commands.h"

namespace qiro::lib {

enum class SetupError {
  NoDataFolder,              // the application data folder cannot be determined
  InvalidServiceIdentifier,  // the identifier breaks the rule of the credential service name
  TrayUnavailable,           // the tray icon cannot be made
};

struct SetupDone {};
using SetupResult = base::Result<SetupDone, SetupError>;

// What the hook takes from the system; tests hand in their own.
struct SetupEnvironment {
  std::function<std::optional<std::filesystem::path>(std::string_view identifier)> app_data_folder;
  std::function<std::shared_ptr<platform::LockStateProbe>()> make_lock_probe;
  // False when the thread cannot be started.
  std::function<bool(const ManagedState&)> start_watcher;
  std::function<std::shared_ptr<platform::TrayHost>(std::string_view identifier)> make_tray_host;
  std::function<std::shared_ptr<save_download::DownloadServices>()> make_download_services;
};

// The Linux lock probe, the XDG data folder, the once-a-second watcher thread, the
// AppIndicator tray and the downloads into the XDG Downloads folder.
[[nodiscard]] SetupEnvironment system_setup_environment();

[[nodiscard]] SetupResult setup_app(App& app, const SetupEnvironment& environment);

// The main window's size: the work area of its monitor (else of the primary monitor) in
// logical pixels, at most its configured 1440 × 760; then it is centred. Failed requests are
// ignored.
void fit_main_window_to_monitor(App& app);

}  // namespace qiro::lib

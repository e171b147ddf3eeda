#include "shell_setup.h"

#include <cstdlib>

#include "desktop_state_authority.h"
#include "desktop_state_notifier.h"
#include "desktop_state_watcher.h"
#include "host_app_identity.h"
#include "shell_main_window.h"
#include "shell_window_fit.h"
#include "notification_storage_services.h"
#include "refresh_leases_registry.h"
#include "self_update_service.h"
#include "platform_lock_probe_linux.h"
#include "platform_tray_linux.h"
#include "tray_setup.h"

namespace qiro::lib {

namespace {

std::optional<MonitorWorkArea> work_area(const platform::PlatformResult<std::optional<platform::Monitor>>& monitor) {
  if (!monitor.ok() || !monitor.value()) return std::nullopt;
  const platform::Monitor& m = *monitor.value();
  return MonitorWorkArea{static_cast<double>(m.work_area_size.width), static_cast<double>(m.work_area_size.height),
                         m.scale_factor};
}

// A development build trusts the local test service's certificate for 127.0.0.1 in its
// downloads too, as its web views do; a release build trusts only the system's store.
std::string development_download_trust() {
#if QIRO_DEVELOPMENT_BUILD
  const char* pem = std::getenv("QIRO_DEV_CERTIFICATE");
  if (pem != nullptr) return pem;
#endif
  return {};
}

}  // namespace

SetupEnvironment system_setup_environment() {
  return {
      [](std::string_view identifier) { return app_data_folder(identifier); },
      [] { return std::make_shared<platform::LinuxLockStateProbe>(); },
      [](const ManagedState& state) { return desktop_state::start_desktop_state_watcher(state); },
      [](std::string_view identifier) { return std::make_shared<platform::AppIndicatorTrayHost>(std::string(identifier)); },
      [] { return save_download::system_download_services(development_download_trust()); },
  };
}

void fit_main_window_to_monitor(App& app) {
  auto label = main_window(app);
  if (!label) return;
  // The monitor records are physical pixels with their scale, as the fit rule expects.
  const auto current = work_area(app.windows.current_monitor(*label));
  const auto primary = current ? std::nullopt : work_area(app.windows.primary_monitor());
  const LogicalSize size = fit_main_window(current, primary);
  (void)app.windows.set_size(*label, size.width, size.height);
  (void)app.windows.center(*label);
}

SetupResult setup_app(App& app, const SetupEnvironment& environment) {
  const std::string& identifier = app.context.identity.identifier;

  // 1–2. The application data folder, where the notification profile file will live.
  auto data_folder = environment.app_data_folder(identifier);
  if (!data_folder) return base::Error<SetupError>{SetupError::NoDataFolder, "cannot determine the application data folder"};
  // 3–4. The identifier names the credential service; the profile store over
  // <data folder>/notification-profiles.json and the session broker over the credential vault
  // are managed together as NotificationServices.
  if (!is_valid_app_identifier(identifier)) {
    return base::Error<SetupError>{SetupError::InvalidServiceIdentifier, std::string(kInvalidAppIdentifierText)};
  }
  auto services = notification_storage::make_notification_services(*data_folder, identifier);
  if (!services.ok()) return base::Error<SetupError>{SetupError::InvalidServiceIdentifier, services.error().text};
  app.state.manage(services.value());

  // 5. The refresh-lease registry.
  app.state.manage(refresh_leases::make_refresh_lease_registry());

  // The update commands' settings, HTTP client and installer.
  // The installer hands this process's own arguments on to the updated one.
  std::vector<std::string> arguments = process_command_line();
  if (!arguments.empty()) arguments.erase(arguments.begin());
#if QIRO_DEVELOPMENT_BUILD
  app.state.manage(self_update::make_update_service(
      app.context, std::move(arguments),
      self_update::development_update_source_from(std::getenv("QIRO_DEV_UPDATE_ENDPOINT"),
                                                  std::getenv("QIRO_DEV_CERTIFICATE"))));
#else
  app.state.manage(self_update::make_update_service(app.context, std::move(arguments)));
#endif

  // 6. The desktop state authority: lock Unknown, power Active, main window all false.
  auto notifier = std::make_shared<desktop_state::HostDesktopStateNotifier>(app.host);
  app.state.manage(std::make_shared<desktop_state::DesktopStateAuthority>(environment.make_lock_probe(), notifier));

  // 7. The first probe; a change from Unknown reaches the service window.
  auto authority = app.state.find<desktop_state::DesktopStateAuthority>();
  if (!authority) fail_missing_state("DesktopStateAuthority");
  authority->refresh_lock_state();

  // 8. The watcher, detached at once.
  if (!environment.start_watcher(app.state)) config::fail_start_up("unable to start the desktop state watcher");

  // 9–10. The tray icon main-tray: the default window icon, tooltip "QiroDesk", the menu for
  // no organisations made right to left, and its handlers.
  if (app.context.default_window_icon.empty()) config::fail_start_up("the default window icon is missing");
  const tray::TrayContext tray_context{app.host, *authority, [&app] { show_main_window(app); }};
  auto tray = tray::set_up_tray(app.state, environment.make_tray_host(identifier), tray_context,
                                app.context.default_window_icon);
  if (!tray.ok()) return base::Error<SetupError>{SetupError::TrayUnavailable, tray.error().text};

  // The downloads' folder, HTTP client and opener, for the download commands.
  app.state.manage(environment.make_download_services());

  // 11. Fit the main window to its monitor.
  fit_main_window_to_monitor(app);

  // 12.
  sync_main_window_state(app);
  return SetupDone{};
}

}  // namespace qiro::lib

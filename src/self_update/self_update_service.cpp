/*
 * Binds the update commands to the collaborators they need and chooses where updates come from.
 * make_update_service builds a service with the curl client and the Linux installer, replacing the
 * built-in endpoint only when a development source supplies one. Each check or install then passes
 * the stored settings, version, arguments and collaborators to the matching command function.
 */
#include "self_update_service.h"

#include <string_view>

#include "platform_http_linux.h"
#include "platform_installer_linux.h"
#include "self_update_commands.h"

namespace qiro::self_update {

// The needed parts of the context are copied into members, so the context need not outlive the
// service. Both pointers must be non-null, since check and install dereference them.
UpdateService::UpdateService(const config::GeneratedContext& context, std::vector<std::string> process_arguments,
                             std::unique_ptr<platform::HttpClient> http,
                             std::unique_ptr<platform::Installer> installer,
                             config::ShellBuildSettings build_settings)
    : build_settings_(std::move(build_settings)),
      facility_(context.updater),
      current_version_(context.package.version),
      process_arguments_(std::move(process_arguments)),
      http_(std::move(http)),
      installer_(std::move(installer)) {}

lib::CommandOutcome UpdateService::check() const {
  // A check never has to end the process, so it passes an exit function that does nothing.
  return check_desktop_update({build_settings_, facility_, current_version_, *http_, *installer_,
                               [](int) {}, process_arguments_});
}

lib::CommandOutcome UpdateService::install(std::function<void(int)> exit) const {
  return install_desktop_update({build_settings_, facility_, current_version_, *http_, *installer_,
                                 std::move(exit), process_arguments_});
}

DevelopmentUpdateSource development_update_source_from(const char* endpoint, const char* certificate) {
  constexpr std::string_view kLoopback = "https://127.0.0.1:";
  DevelopmentUpdateSource source;
  if (endpoint != nullptr && std::string_view(endpoint).starts_with(kLoopback)) source.endpoint = endpoint;
  // The certificate counts only alongside an accepted endpoint, so on its own it cannot change
  // which authority is trusted.
  if (!source.endpoint.empty() && certificate != nullptr) source.ca_file = certificate;
  return source;
}

std::shared_ptr<UpdateService> make_update_service(const config::GeneratedContext& context,
                                                   std::vector<std::string> process_arguments,
                                                   const DevelopmentUpdateSource& source) {
  // This is a local copy, so the override applies to this service alone.
  auto settings = config::shell_build_settings();
  if (!source.endpoint.empty()) settings.update_endpoint = source.endpoint;
  return std::make_shared<UpdateService>(context, std::move(process_arguments),
                                         std::make_unique<platform::CurlHttpClient>(
                                             platform::CurlHttpClient::Options{source.ca_file}),
                                         std::make_unique<platform::LinuxInstaller>(), std::move(settings));
}

}  // namespace qiro::self_update

#include "self_update_service.h"

#include "platform_http_linux.h"
#include "platform_installer_linux.h"
#include "self_update_commands.h"

namespace qiro::self_update {

UpdateService::UpdateService(const config::GeneratedContext& context, std::vector<std::string> process_arguments,
                             std::unique_ptr<platform::HttpClient> http,
                             std::unique_ptr<platform::Installer> installer)
    : facility_(context.updater),
      current_version_(context.package.version),
      process_arguments_(std::move(process_arguments)),
      http_(std::move(http)),
      installer_(std::move(installer)) {}

lib::CommandOutcome UpdateService::check() const {
  return check_desktop_update({config::shell_build_settings(), facility_, current_version_, *http_, *installer_,
                               [](int) {}, process_arguments_});
}

lib::CommandOutcome UpdateService::install(std::function<void(int)> exit) const {
  return install_desktop_update({config::shell_build_settings(), facility_, current_version_, *http_, *installer_,
                                 std::move(exit), process_arguments_});
}

std::shared_ptr<UpdateService> make_update_service(const config::GeneratedContext& context,
                                                   std::vector<std::string> process_arguments) {
  return std::make_shared<UpdateService>(context, std::move(process_arguments),
                                         std::make_unique<platform::CurlHttpClient>(),
                                         std::make_unique<platform::LinuxInstaller>());
}

}  // namespace qiro::self_update

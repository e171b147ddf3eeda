#pragma once
// The update commands' collaborators, made once at start-up and shared by every call.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config_context.h"
#include "host_command_outcome.h"
#include "platform_http.h"
#include "platform_installer.h"

namespace qiro::self_update {

class UpdateService {
 public:
  UpdateService(const config::GeneratedContext& context, std::vector<std::string> process_arguments,
                std::unique_ptr<platform::HttpClient> http, std::unique_ptr<platform::Installer> installer,
                config::ShellBuildSettings build_settings = config::shell_build_settings());

  [[nodiscard]] lib::CommandOutcome check() const;
  // `exit` ends the process once the installer has started.
  [[nodiscard]] lib::CommandOutcome install(std::function<void(int)> exit) const;
  // What the installer hands on to the updated program.
  [[nodiscard]] const std::vector<std::string>& process_arguments() const { return process_arguments_; }

 private:
  config::ShellBuildSettings build_settings_;
  config::UpdaterSettings facility_;
  base::SemanticVersion current_version_;
  std::vector<std::string> process_arguments_;
  std::unique_ptr<platform::HttpClient> http_;
  std::unique_ptr<platform::Installer> installer_;
};

// Development builds only: a manifest on the local test service in place of the built-in
// endpoint (QIRO_DEV_UPDATE_ENDPOINT, only https://127.0.0.1:<port>/...), fetched trusting the
// test service's certificate (QIRO_DEV_CERTIFICATE) alone. Empty fields change nothing.
struct DevelopmentUpdateSource {
  std::string endpoint;
  std::string ca_file;
};
[[nodiscard]] DevelopmentUpdateSource development_update_source_from(const char* endpoint, const char* certificate);

// With the system's HTTP client and installer.
[[nodiscard]] std::shared_ptr<UpdateService> make_update_service(const config::GeneratedContext& context,
                                                                 std::vector<std::string> process_arguments,
                                                                 const DevelopmentUpdateSource& source = {});

}  // namespace qiro::self_update

#pragma once
// The two update commands. Both block on the network, so they run inside an asynchronous
// task; each builds its own checker and repeats the whole check, so nothing is shared between
// calls or kept after one.

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base_semver.h"
#include "config_context.h"
#include "host_command_outcome.h"
#include "platform_http.h"
#include "platform_installer.h"
#include "self_update_errors.h"
#include "self_update_minisign.h"

namespace qiro::self_update {

using SignatureVerifier = std::function<UpdateResult<std::monostate>(
    std::span<const std::uint8_t> data, std::string_view signature_base64, std::string_view public_key_base64)>;

struct UpdateDeps {
  const config::ShellBuildSettings& build_settings;  // config::shell_build_settings()
  const config::UpdaterSettings& facility;           // the generated configuration's `updater`
  const base::SemanticVersion& current_version;      // the generated configuration's package version
  platform::HttpClient& http;
  platform::Installer& installer;
  // Ends the process with this code (the host's exit); called only once an installer runs.
  std::function<void(int)> exit;
  // This process's own arguments (without the program), handed on to the installer.
  std::vector<std::string> process_arguments = {};
  SignatureVerifier verify = verify_minisign;
  std::string user_agent = {};
  std::stop_token stop = {};
};

// DesktopUpdateInfo when a newer release exists, null when none does, or the error's text.
[[nodiscard]] lib::CommandOutcome check_desktop_update(const UpdateDeps& deps);

// false when no newer release exists. Otherwise downloads, verifies and starts the installer,
// then asks deps.exit(0) to end the process and answers Unanswered: the page is not answered
// after that. Every failure before the installer runs is the error's text, and the caller keeps
// running.
[[nodiscard]] lib::CommandOutcome install_desktop_update(const UpdateDeps& deps);

}  // namespace qiro::self_update

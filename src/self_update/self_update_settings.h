#pragma once
// The update public key and endpoint, as the build put them into the shell.

#include <string>
#include <string_view>

#include "config_context.h"
#include "self_update_errors.h"

namespace qiro::self_update {

// The names of the build settings (CMake cache variables) that supply the two texts.
inline constexpr std::string_view kPubkeySettingName = "QIRO_UPDATE_PUBKEY";
inline constexpr std::string_view kEndpointSettingName = "QIRO_UPDATE_ENDPOINT";

struct UpdaterSettings {
  std::string pubkey;    // Base64 of a minisign public-key file
  std::string endpoint;  // absolute URL of the update manifest
};

// The key is checked before the endpoint; a text of only white space counts as not set. Both
// texts come back exactly as built in.
[[nodiscard]] UpdateResult<UpdaterSettings> read_updater_settings(const config::ShellBuildSettings& build);

}  // namespace qiro::self_update

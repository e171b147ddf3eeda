/*
 * Passes on the update key and endpoint built into the shell, or answers with a Settings error
 * that names the first blank one.
 */
#include "self_update_settings.h"

#include "base_utf8.h"

namespace qiro::self_update {
namespace {

UpdateError not_configured(std::string_view setting) {
  // The name leads: "QIRO_UPDATE_PUBKEY is not configured for this desktop build".
  return {UpdateErrorKind::Settings, std::string(setting) + " is not configured for this desktop build"};
}

}  // namespace

UpdateResult<UpdaterSettings> read_updater_settings(const config::ShellBuildSettings& build) {
  if (base::is_blank(build.update_pubkey)) return not_configured(kPubkeySettingName);
  if (base::is_blank(build.update_endpoint)) return not_configured(kEndpointSettingName);
  return UpdaterSettings{build.update_pubkey, build.update_endpoint};
}

}  // namespace qiro::self_update

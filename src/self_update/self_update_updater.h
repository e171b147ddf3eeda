#pragma once
// The update checker: one manifest request to the configured endpoint, the version decision,
// and the installer download. It keeps nothing between calls; every use builds a new one.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base_semver.h"
#include "base_url.h"
#include "config_context.h"
#include "platform_http.h"
#include "self_update_errors.h"
#include "self_update_manifest.h"

namespace qiro::self_update {

// What check_desktop_update answers when a newer release exists.
struct DesktopUpdateInfo {
  std::string version;
  std::string current_version;
  std::optional<std::string> body;  // null when the manifest has no notes

  // {"version", "currentVersion", "body"}, in this order; body is always present.
  [[nodiscard]] nlohmann::ordered_json to_json() const;
};

struct UpdateRelease {
  base::SemanticVersion version;
  std::optional<std::string> notes;
  UpdateManifestPlatform platform;
};

enum class InstallMode { Quiet };

// Limits of the two requests.
inline constexpr std::uint64_t kMaxManifestBytes = 1u << 20;
inline constexpr std::uint64_t kMaxInstallerBytes = 256u << 20;

class DesktopUpdater {
 public:
  DesktopUpdater(base::Url endpoint, std::string pubkey, InstallMode mode, std::string user_agent);

  [[nodiscard]] const base::Url& endpoint() const { return endpoint_; }
  [[nodiscard]] const std::string& pubkey() const { return pubkey_; }
  [[nodiscard]] InstallMode install_mode() const { return mode_; }

  // The release the manifest offers when it is newer than `current`; nullopt when there is
  // none (a 204 answer, an equal or older version).
  [[nodiscard]] UpdateResult<std::optional<UpdateRelease>> check(platform::HttpClient& http,
                                                                 const base::SemanticVersion& current,
                                                                 std::stop_token stop = {}) const;
  // The whole installer, in memory: its signature can only be checked once it is complete.
  [[nodiscard]] UpdateResult<std::vector<std::uint8_t>> download(platform::HttpClient& http,
                                                                 const UpdateRelease& release,
                                                                 std::stop_token stop = {}) const;

 private:
  base::Url endpoint_;
  std::string pubkey_;
  InstallMode mode_;
  std::string user_agent_;
};

// Settings, then the endpoint (it must parse and use https), then the install mode of the
// generated configuration; the first failure is the error. `user_agent` may be empty.
[[nodiscard]] UpdateResult<DesktopUpdater> build_desktop_updater(const config::ShellBuildSettings& build,
                                                                 const config::UpdaterSettings& facility,
                                                                 std::string user_agent = {});

}  // namespace qiro::self_update

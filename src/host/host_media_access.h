#pragma once
// The media-access commands. Nothing on this desktop gates camera, microphone or screen capture
// per application, so both answer "granted" at once, without a prompt and without state; the
// web view's own permission requests are decided by the host.

#include <nlohmann/json.hpp>

#include "host_command_outcome.h"

namespace qiro::lib {

struct MediaAccessStatus {
  bool camera = true;
  bool microphone = true;
};

struct ScreenShareAccessStatus {
  bool screen = true;
};

// {"camera":…,"microphone":…}, keys in this order.
[[nodiscard]] nlohmann::ordered_json to_json(const MediaAccessStatus& status);
// {"screen":…}
[[nodiscard]] nlohmann::ordered_json to_json(const ScreenShareAccessStatus& status);

[[nodiscard]] CommandOutcome request_os_media_access();
[[nodiscard]] CommandOutcome request_os_screen_share_access();

}  // namespace qiro::lib

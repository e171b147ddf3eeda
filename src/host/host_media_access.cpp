/*
 * Both commands serialise a default-constructed status record, whose fields start out true; the
 * JSON type is the ordered one, so keys appear in the order they are assigned here.
 */
#include "host_media_access.h"

namespace qiro::lib {

nlohmann::ordered_json to_json(const MediaAccessStatus& status) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["camera"] = status.camera;
  json["microphone"] = status.microphone;
  return json;
}

nlohmann::ordered_json to_json(const ScreenShareAccessStatus& status) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["screen"] = status.screen;
  return json;
}

CommandOutcome request_os_media_access() { return to_json(MediaAccessStatus{}); }

CommandOutcome request_os_screen_share_access() { return to_json(ScreenShareAccessStatus{}); }

}  // namespace qiro::lib

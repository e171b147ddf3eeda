#include "self_update_settings.h"

namespace qiro::self_update {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// True when the text holds nothing but (Unicode) white space.
bool is_blank(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    if (!is_white_space(c)) return false;
    i += length;
  }
  return true;
}

UpdateError not_configured(std::string_view setting) {
  return {UpdateErrorKind::Settings, std::string(setting) + " is not configured for this desktop build"};
}

}  // namespace

UpdateResult<UpdaterSettings> read_updater_settings(const config::ShellBuildSettings& build) {
  if (is_blank(build.update_pubkey)) return not_configured(kPubkeySettingName);
  if (is_blank(build.update_endpoint)) return not_configured(kEndpointSettingName);
  return UpdaterSettings{build.update_pubkey, build.update_endpoint};
}

}  // namespace qiro::self_update

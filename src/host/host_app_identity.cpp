/*
 * Checks the application identifier and builds file, folder and service names by joining it with
 * fixed parts. The building functions do not check it themselves, so is_valid_app_identifier must
 * have accepted it first: joining a path with "/x", for example, would discard the folder in
 * front.
 */
#include "host_app_identity.h"

#include <cstdlib>

namespace qiro::lib {

namespace {

constexpr std::size_t kLongestIdentifier = 255;

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Bytes of multi-byte UTF-8 characters lie outside all these ranges, whether char is signed or
// not.
bool is_identifier_byte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
         c == '_';
}

}  // namespace

bool is_valid_app_identifier(std::string_view identifier) {
  // The empty case must return here, since front() and back() below need at least one character.
  if (identifier.empty() || identifier.size() > kLongestIdentifier) return false;
  if (is_white_space(identifier.front()) || is_white_space(identifier.back())) return false;
  for (char c : identifier) {
    if (!is_identifier_byte(c)) return false;
  }
  return true;
}

SingleInstancePaths single_instance_paths(const std::filesystem::path& runtime_dir, std::string_view identifier) {
  const std::string name(identifier);
  return {runtime_dir / (name + ".lock"), runtime_dir / (name + ".socket")};
}

std::optional<std::filesystem::path> app_data_folder(std::string_view identifier, const char* xdg_data_home,
                                                     const char* home) {
  // Relative values are invalid by the XDG rules and are ignored.
  if (xdg_data_home != nullptr && std::filesystem::path(xdg_data_home).is_absolute()) {
    return std::filesystem::path(xdg_data_home) / std::string(identifier);
  }
  if (home != nullptr && std::filesystem::path(home).is_absolute()) {
    return std::filesystem::path(home) / ".local" / "share" / std::string(identifier);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> app_data_folder(std::string_view identifier) {
  return app_data_folder(identifier, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::string credential_service_name(std::string_view identifier) {
  return std::string(identifier) + ".notification-sessions";
}

}  // namespace qiro::lib

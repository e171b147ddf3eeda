#pragma once
// The application identifier of the configuration and the names the shell forms from it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qiro::lib {

inline constexpr std::string_view kInvalidAppIdentifierText = "invalid desktop application identifier";

// 1 to 255 bytes, equal to itself trimmed of white space, and only ASCII letters, digits, '-',
// '.' and '_'. The shell refuses to start with any other identifier, since it becomes part of
// file names, a socket path and the credential-store service name.
[[nodiscard]] bool is_valid_app_identifier(std::string_view identifier);

// The single-instance hand-over: a lock file held with flock and a Unix socket beside it, in
// the user's runtime folder.
struct SingleInstancePaths {
  std::filesystem::path lock_file;  // <runtime dir>/<identifier>.lock
  std::filesystem::path socket;     // <runtime dir>/<identifier>.socket
};
[[nodiscard]] SingleInstancePaths single_instance_paths(const std::filesystem::path& runtime_dir,
                                                        std::string_view identifier);

// The application data folder: the XDG data folder joined with the identifier. The data folder
// is $XDG_DATA_HOME when that is an absolute path, else $HOME/.local/share; nullopt when
// neither is usable. The arguments are the variables' values (nullptr when unset).
[[nodiscard]] std::optional<std::filesystem::path> app_data_folder(std::string_view identifier,
                                                                   const char* xdg_data_home,
                                                                   const char* home);
// The same from this process's environment.
[[nodiscard]] std::optional<std::filesystem::path> app_data_folder(std::string_view identifier);

// The credential-store service of the notification sessions: identifier + ".notification-sessions".
[[nodiscard]] std::string credential_service_name(std::string_view identifier);

}  // namespace qiro::lib

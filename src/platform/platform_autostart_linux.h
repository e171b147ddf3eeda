#pragma once
// Launch at login on Linux: an XDG autostart entry, <config>/autostart/<identifier>.desktop,
// that starts the executable by its own path with no extra arguments.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform_autostart.h"

namespace qiro::platform {

// $XDG_CONFIG_HOME/autostart when that is absolute, else $HOME/.config/autostart.
[[nodiscard]] std::optional<std::filesystem::path> default_autostart_folder();

// The entry's text. Refused when the name or path holds a control character, which no
// desktop entry can carry.
[[nodiscard]] PlatformResult<std::string> autostart_entry(std::string_view name, const std::filesystem::path& executable);

class LinuxLaunchAtLogin final : public LaunchAtLogin {
 public:
  // An empty folder (none could be found) makes every call answer Unavailable.
  LinuxLaunchAtLogin(std::filesystem::path folder, std::string_view identifier, std::string name,
                     std::filesystem::path executable);

  [[nodiscard]] PlatformResult<Done> enable() override;
  [[nodiscard]] PlatformResult<Done> disable() override;
  [[nodiscard]] PlatformResult<bool> is_enabled() override;

  [[nodiscard]] const std::filesystem::path& entry_path() const { return entry_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path entry_;
  std::string name_;
  std::filesystem::path executable_;
};

}  // namespace qiro::platform

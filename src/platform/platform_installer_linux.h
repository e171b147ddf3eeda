#pragma once
// Linux has no Windows Installer and runs no Windows installer programs: every step answers a
// clear error, nothing is written, and the caller keeps running.

#include "platform_installer.h"

namespace qiro::platform {

class LinuxInstaller final : public Installer {
 public:
  static constexpr std::string_view kUnsupportedText = "installing desktop updates is not supported on Linux";

  [[nodiscard]] InstallerResult<std::string> windows_installer_program() override;
  [[nodiscard]] InstallerResult<std::string> write_payload(std::string_view file_name,
                                                           std::span<const std::uint8_t> bytes) override;
  [[nodiscard]] InstallerResult<std::monostate> start(const InstallerStart& start) override;
  void discard_payload(const std::string& path) override;
};

}  // namespace qiro::platform

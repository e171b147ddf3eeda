#include "platform_installer_linux.h"

namespace qiro::platform {
namespace {

InstallerError unsupported() { return {InstallerErrorKind::Unsupported, std::string(LinuxInstaller::kUnsupportedText)}; }

}  // namespace

InstallerResult<std::string> LinuxInstaller::windows_installer_program() { return unsupported(); }

InstallerResult<std::string> LinuxInstaller::write_payload(std::string_view, std::span<const std::uint8_t>) {
  return unsupported();
}

InstallerResult<std::monostate> LinuxInstaller::start(const InstallerStart&) { return unsupported(); }

// Nothing is ever written here.
void LinuxInstaller::discard_payload(const std::string&) {}

}  // namespace qiro::platform

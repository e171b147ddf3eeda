#pragma once
// The installer's command line. Every piece that comes from outside (paths, this process's
// arguments) is quoted so that it reads back as exactly one argument or one property value:
// none of it can add a switch or a property of its own.

#include <string>
#include <string_view>
#include <vector>

#include "platform_installer.h"
#include "self_update_errors.h"

namespace qiro::self_update {

// One argument by the Windows rules (CommandLineToArgvW and the C runtime), always in quotes:
// a quote becomes \", and backslashes are doubled where they precede a quote or the closing
// quote.
[[nodiscard]] std::string quote_windows_argument(std::string_view argument);

// A Windows Installer property, NAME="value", with every quote inside the value doubled.
[[nodiscard]] std::string msiexec_property(std::string_view name, std::string_view value);

// "<msiexec>" /i "<package>" /quiet /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="<args>"
// where <args> are this process's arguments, each quoted by the Windows rules, joined by
// blanks (the installer starts the application with them again).
[[nodiscard]] UpdateResult<platform::InstallerStart> msi_install_command(
    std::string_view msiexec, std::string_view package, const std::vector<std::string>& process_arguments);

// "<installer>" /S /R /UPDATE /ARGS "<arg>" ... : everything after /ARGS is the application's.
[[nodiscard]] UpdateResult<platform::InstallerStart> exe_install_command(
    std::string_view installer, const std::vector<std::string>& process_arguments);

}  // namespace qiro::self_update

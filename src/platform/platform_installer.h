#pragma once
// Starting a downloaded update's installer. The caller recognises the payload and builds the
// exact command line; this interface finds the system's installer program, writes the payload
// where only this user can reach it, and starts the process.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base_result.h"

namespace qiro::platform {

enum class InstallerErrorKind {
  Unsupported,  // this system cannot start the installer at all
  Io,           // the payload could not be written
  StartFailed,  // the process did not start
};

template <typename T>
using InstallerResult = base::Result<T, InstallerErrorKind>;
using InstallerError = base::Error<InstallerErrorKind>;

struct InstallerStart {
  std::string program;       // absolute path of the program to run
  std::string command_line;  // the whole command line, program first, already quoted
};

class Installer {
 public:
  virtual ~Installer() = default;

  // The system's own Windows Installer program, from the system's folder as the system
  // reports it; never from an environment variable.
  [[nodiscard]] virtual InstallerResult<std::string> windows_installer_program() = 0;
  // Writes the payload under this file name into a new folder of its own that only this user
  // can reach, and answers the file's absolute path.
  [[nodiscard]] virtual InstallerResult<std::string> write_payload(std::string_view file_name,
                                                                   std::span<const std::uint8_t> bytes) = 0;
  // Answers once the process is running; a process that could not start is an error.
  [[nodiscard]] virtual InstallerResult<std::monostate> start(const InstallerStart& start) = 0;
  // Removes a payload whose installer never started (and its folder).
  virtual void discard_payload(const std::string& path) = 0;
};

}  // namespace qiro::platform

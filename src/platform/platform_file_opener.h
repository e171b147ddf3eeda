#pragma once
// Hands a saved file to the desktop: opened with the application the system associates with
// its type, or a folder shown in the file manager. Never through a shell; nobody waits for the
// program that opens it.

#include <cstdint>
#include <filesystem>
#include <variant>

#include "base_result.h"

namespace qiro::platform {

enum class FileOpenerError : std::uint8_t {
  Failed,  // the text is the system's
};

using FileOpened = std::monostate;
using FileOpenerResult = base::Result<FileOpened, FileOpenerError>;

class FileOpener {
 public:
  virtual ~FileOpener() = default;

  // Opens an existing file with its default application.
  [[nodiscard]] virtual FileOpenerResult open_file(const std::filesystem::path& path) = 0;
  // Shows an existing folder in the file manager, selected in its parent where the file
  // manager can; otherwise opens the folder itself.
  [[nodiscard]] virtual FileOpenerResult show_folder(const std::filesystem::path& path) = 0;
};

}  // namespace qiro::platform

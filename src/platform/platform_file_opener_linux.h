#pragma once
// The desktop's opener on Linux: GIO's default handler for a file's type, and the file
// manager's org.freedesktop.FileManager1 interface on the session bus for a folder, falling
// back to GIO's default handler for folders.

#include <chrono>

#include "platform_file_opener.h"

namespace qiro::platform {

class LinuxFileOpener final : public FileOpener {
 public:
  // How long the file manager may take to answer, including being started on demand.
  static constexpr std::chrono::milliseconds kFileManagerTimeout{5000};

  explicit LinuxFileOpener(std::chrono::milliseconds file_manager_timeout = kFileManagerTimeout)
      : file_manager_timeout_(file_manager_timeout) {}

  // Thread-safe.
  [[nodiscard]] FileOpenerResult open_file(const std::filesystem::path& path) override;
  [[nodiscard]] FileOpenerResult show_folder(const std::filesystem::path& path) override;

 private:
  std::chrono::milliseconds file_manager_timeout_;
};

}  // namespace qiro::platform

#pragma once
// The file operations of the profile store, behind an interface so that a test can make any
// one of them fail. Errors carry the operating system's own text.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base_result.h"

namespace qiro::notification_storage {

enum class IoErrorKind {
  InvalidInput,  // the request itself cannot be carried out (a path without a parent)
  Os,            // the operating system refused; the text is its own
  Other,         // anything else, with its own message
};
using IoError = base::Error<IoErrorKind>;

template <typename T>
using IoResult = base::Result<T, IoErrorKind>;
using IoStatus = IoResult<std::monostate>;

// An open file, as the file system hands it out.
using FileHandle = int;

// Far above any real organisation list; a larger file is refused rather than read.
inline constexpr std::size_t kMaxProfileFileBytes = 4 * 1024 * 1024;

class ProfileFileSystem {
 public:
  virtual ~ProfileFileSystem() = default;

  // The whole file; nullopt when it, or a folder on its path, does not exist. Only a regular
  // file of at most kMaxProfileFileBytes is read; opening never waits (a pipe, a device).
  [[nodiscard]] virtual IoResult<std::optional<std::string>> read_file(const std::filesystem::path& path) = 0;
  // Waits for the folder's advisory lock, shared with every process that writes in it, and
  // holds it until the handle is closed; nullopt when the folder does not exist.
  [[nodiscard]] virtual IoResult<std::optional<FileHandle>> lock_folder(const std::filesystem::path& folder) = 0;
  // The names in the folder; empty when it does not exist.
  [[nodiscard]] virtual IoResult<std::vector<std::string>> list_folder(const std::filesystem::path& folder) = 0;
  // Creates the folder and every missing folder above it (mode 0700); existing ones are fine.
  [[nodiscard]] virtual IoStatus create_directories(const std::filesystem::path& path) = 0;
  // Creates a new file for writing (mode 0600); fails when the name exists already.
  [[nodiscard]] virtual IoResult<FileHandle> create_new(const std::filesystem::path& path) = 0;
  [[nodiscard]] virtual IoStatus write_all(FileHandle file, std::string_view bytes) = 0;
  // Flushes the file's data to the disk.
  [[nodiscard]] virtual IoStatus sync(FileHandle file) = 0;
  [[nodiscard]] virtual IoStatus close(FileHandle file) = 0;
  // Replaces `to` with `from` in one step: a reader sees the old file or the new one.
  [[nodiscard]] virtual IoStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  [[nodiscard]] virtual IoStatus remove(const std::filesystem::path& path) = 0;
  // Makes a rename inside the folder durable.
  [[nodiscard]] virtual IoStatus sync_directory(const std::filesystem::path& path) = 0;
};

// The real file system (POSIX calls).
[[nodiscard]] std::shared_ptr<ProfileFileSystem> posix_profile_file_system();

}  // namespace qiro::notification_storage

#pragma once
// Where downloads go: the folder "QiroDesk" inside the user's Downloads folder, and the check
// that a path handed back by a page lies inside it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base_result.h"

namespace qiro::save_download {

// The product's name, fixed here rather than read from the configuration.
inline constexpr std::string_view kDownloadFolderName = "QiroDesk";

enum class FolderError : std::uint8_t {
  Unresolved,
};

// The user's Downloads folder: the XDG user directory DOWNLOAD, or ~/Downloads when none is
// configured. Not created.
[[nodiscard]] base::Result<std::filesystem::path, FolderError> user_downloads_folder();

[[nodiscard]] std::filesystem::path download_folder_in(const std::filesystem::path& downloads);

// The canonical form of `path` (absolute, links resolved) when it lies inside the canonical
// form of `folder` component by component, the folder itself included; nullopt when either
// cannot be canonicalised (for one, because it does not exist) or it lies outside.
[[nodiscard]] std::optional<std::filesystem::path> resolve_inside_download_folder(const std::filesystem::path& path,
                                                                                const std::filesystem::path& folder);

}  // namespace qiro::save_download

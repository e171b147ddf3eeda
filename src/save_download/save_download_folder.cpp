/*
 * Locates the user's Downloads folder and decides whether a path lies inside the download folder.
 * The check compares canonical forms, so both paths must exist on disk.
 */
#include "save_download_folder.h"

#include <glib.h>

#include <algorithm>
#include <system_error>

namespace qiro::save_download {

base::Result<std::filesystem::path, FolderError> user_downloads_folder() {
  std::filesystem::path downloads;
  // GLib owns the returned string, so it is copied into the path and not freed; null means no
  // folder is configured.
  if (const gchar* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    downloads = configured;
  } else {
    downloads = std::filesystem::path(g_get_home_dir()) / "Downloads";
  }
  // A relative path would depend on the working directory, so it is refused.
  if (!downloads.is_absolute()) {
    return base::Error<FolderError>{FolderError::Unresolved, "the Downloads folder could not be determined"};
  }
  return downloads;
}

std::filesystem::path download_folder_in(const std::filesystem::path& downloads) {
  return downloads / std::string(kDownloadFolderName);
}

std::optional<std::filesystem::path> resolve_inside_download_folder(const std::filesystem::path& path,
                                                                    const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path canonical_folder = std::filesystem::canonical(folder, error);
  if (error) return std::nullopt;
  std::filesystem::path canonical_path = std::filesystem::canonical(path, error);
  if (error) return std::nullopt;
  // Component by component, so "QiroDesk2" is not inside "QiroDesk".
  auto [folder_end, path_at] = std::mismatch(canonical_folder.begin(), canonical_folder.end(),
                                             canonical_path.begin(), canonical_path.end());
  // Stopping before the folder's end means some component differs or is lacking; equal paths reach
  // the end and pass.
  if (folder_end != canonical_folder.end()) return std::nullopt;
  return canonical_path;
}

}  // namespace qiro::save_download

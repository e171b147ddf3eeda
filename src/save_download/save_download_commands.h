#pragma once
// save_download and open_downloaded_file: a page hands the shell a file's address to fetch
// into the download folder, and later asks it to open what was saved there. Both run as tasks
// of the asynchronous runtime; neither keeps state between calls.

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string_view>

#include "base_result.h"
#include "base_url.h"
#include "host_command_outcome.h"
#include "platform_file_opener.h"
#include "platform_http.h"
#include "save_download_folder.h"

namespace qiro::save_download {

inline constexpr std::string_view kOutsideDownloadFolderText = "path is outside the download folder";

// What the commands reach, made once at start-up and managed for the commands to find.
struct DownloadServices {
  // The user's Downloads folder, the parent of the download folder.
  std::function<base::Result<std::filesystem::path, FolderError>()> downloads_folder;
  // Holds no state between requests, so sharing it gives every call a fresh exchange.
  std::shared_ptr<platform::HttpClient> http;
  std::shared_ptr<platform::FileOpener> opener;
};

// The XDG Downloads folder, the libcurl client and the desktop's opener.
// loopback_ca_file: see CurlHttpClient::Options (development builds only; empty otherwise).
[[nodiscard]] std::shared_ptr<DownloadServices> system_download_services(std::string loopback_ca_file = {});

// The address as an absolute http: or https: URL; otherwise the parser's text, or
// "unsupported url scheme: <scheme>".
[[nodiscard]] base::Result<base::Url, lib::CommandError> validate_download_url(std::string_view text);

// Fetches `url` into the download folder under the cleaned, unique form of `file_name` and
// answers the file's full path. The body streams into a temporary file in the folder, which
// takes its final name only when complete; the name is claimed exclusively, so two saves never
// replace each other's file, and a failed save leaves no file behind.
[[nodiscard]] lib::CommandOutcome save_download(const DownloadServices& services, std::string_view url,
                                                std::string_view file_name, std::stop_token stop = {});

// Opens a path inside the download folder: a file with its default application, the folder
// itself in the file manager. Links are resolved first, and what is opened is the resolved
// path. Answers null.
[[nodiscard]] lib::CommandOutcome open_downloaded_file(const DownloadServices& services, std::string_view path);

}  // namespace qiro::save_download

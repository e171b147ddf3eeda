#pragma once
// Gives a complete temporary file in the download folder its final name without replacing or
// following anything already there, on any file system: a hard link where the file system
// has them, else a rename that refuses an existing name, else an exclusive create and a copy.
// And the clean-up of temporary files that a killed client left.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace qiro::save_download {

// Hidden from the user's listing while the body arrives: ".qiro-download-<hex>.part".
inline constexpr std::string_view kTemporaryPrefix = ".qiro-download-";
inline constexpr std::string_view kTemporarySuffix = ".part";

// 0 when `temporary` now bears the name `candidate` (the temporary name is gone), else errno:
// EEXIST when the name is taken (by anything, a dangling link included).
[[nodiscard]] int claim_download_name(const std::filesystem::path& temporary, const std::filesystem::path& candidate);

// The roads for file systems without hard links, on their own for tests: rename with
// RENAME_NOREPLACE, and the exclusive create and copy when the file system cannot do that.
[[nodiscard]] int claim_by_rename(const std::filesystem::path& temporary, const std::filesystem::path& candidate);
[[nodiscard]] int claim_by_copy(const std::filesystem::path& temporary, const std::filesystem::path& candidate);

// Removes the temporary files of downloads in the folder; at start, before any download runs.
// Answers how many went; nothing when the folder does not exist.
std::size_t remove_stale_download_parts(const std::filesystem::path& folder);

}  // namespace qiro::save_download

#pragma once
// Names for downloaded files. The proposed name comes from a peer (an attachment's display
// name), so it is read the way Windows reads a path: only its final component is ever used,
// and characters that no Windows file name may hold are replaced.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qiro::save_download {

inline constexpr std::string_view kFallbackFileName = "download.bin";
inline constexpr std::string_view kFallbackStem = "download";
// The numbered candidates stop before the largest 32-bit value, which names the last resort.
inline constexpr std::uint32_t kLastNumberedCandidate = 4294967294u;

// Control characters (below U+0020 and U+007F to U+009F) and " * / : < > ? \ | become "_",
// one per character; the bidirectional controls U+202A to U+202E and U+2066 to U+2069 are
// removed; everything else stays.
[[nodiscard]] std::string replace_forbidden_file_name_chars(std::string_view name);

// A safe, non-empty file name: trimmed, the final component of the name read as a Windows
// path ("download.bin" when that is "..", a prefix or root only, or nothing), forbidden
// characters replaced, then trimmed, stripped of trailing dots and trimmed once more.
[[nodiscard]] std::string sanitize_download_file_name(std::string_view proposed);

// The name split at its last dot. A name without a dot, or whose only dot is its first
// character (".env"), has no extension.
struct NameParts {
  std::string stem;
  std::string extension_part;  // "." and the extension, or empty
};
[[nodiscard]] NameParts split_download_name(std::string_view name);

// Candidate `index` for a safe name: 0 is the name itself, n >= 1 is "stem (n).ext", and
// kLastNumberedCandidate + 1 is "stem-4294967295.ext".
[[nodiscard]] std::string download_name_candidate(const NameParts& parts, std::uint64_t index);

// True when the path names something, following links: a broken link counts as free.
[[nodiscard]] bool download_path_exists(const std::filesystem::path& path);

}  // namespace qiro::save_download

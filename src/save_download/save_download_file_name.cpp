/*
 * Reduces a proposed name to one usable file name and derives numbered variants of it. Sanitising
 * skips any Windows prefix, takes the last component, replaces forbidden characters and trims,
 * with a fixed fallback whenever nothing is left. A name can then be split into stem and
 * extension, which download_name_candidate joins around a number. The helpers return views into
 * their argument, so that text must outlive them.
 */
#include "save_download_file_name.h"

#include <sys/stat.h>

#include <vector>

#include "base_utf8.h"

namespace qiro::save_download {

namespace {

using base::trim_white_space;

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Skips one component and the separators after it.
std::string_view skip_component(std::string_view path) {
  // A path without a separator is consumed whole, leaving an empty view.
  std::size_t end = 0;
  while (end < path.size() && !is_separator(path[end])) ++end;
  while (end < path.size() && is_separator(path[end])) ++end;
  return path.substr(end);
}

// The path after its prefix: "C:", "\\server\share", "\\?\UNC\server\share", "\\?\C:",
// "\\?\name" or "\\.\device". The root after a prefix is a separator like any other.
std::string_view strip_windows_prefix(std::string_view path) {
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    std::string_view rest = path.substr(2);
    if (rest.size() >= 2 && (rest[0] == '?' || rest[0] == '.') && is_separator(rest[1])) {
      const bool verbatim = rest[0] == '?';
      rest = rest.substr(2);
      if (verbatim && rest.size() >= 4 && rest.substr(0, 3) == "UNC" && is_separator(rest[3])) {
        // "\\?\UNC\server\share\x.txt" loses server and share and leaves "x.txt". "UNC" is matched
        // in upper case only.
        return skip_component(skip_component(rest.substr(4)));
      }
      if (verbatim && rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') return rest.substr(2);
      return skip_component(rest);
    }
    // The first two components name the server and share, not a file, so "\\server\share" alone
    // leaves nothing.
    return skip_component(skip_component(rest));
  }
  // "C:x.txt" leaves "x.txt", but "1:x.txt" has no drive letter and stays whole; its colon is
  // replaced later.
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return path.substr(2);
  return path;
}

// The final ordinary component, or empty when the path ends in ".." or has none.
std::string_view final_component(std::string_view path) {
  std::string_view rest = strip_windows_prefix(path);
  std::string_view last;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    std::string_view component = rest.substr(0, end);
    // Empty and "." components do not count, so "a//b/./" gives "b".
    if (!component.empty() && component != ".") last = component;
    rest.remove_prefix(end);
    while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
  }
  // Only a final ".." matters: "a/../b" gives "b", while "a/.." gives nothing.
  return last == ".." ? std::string_view{} : last;
}

std::string_view strip_trailing_dots(std::string_view text) {
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string replace_forbidden_file_name_chars(std::string_view name) {
  std::string result;
  result.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the "below 0x20" test;
    // the cast prevents that.
    const auto byte = static_cast<unsigned char>(name[i]);
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (byte == 0xC2 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        result += '_';
        // Skips the second byte, so the two-byte character becomes a single underscore.
        ++i;
        continue;
      }
    }
    // The bidirectional embeddings, overrides and isolates, U+202A to U+202E (E2 80 AA to AE)
    // and U+2066 to U+2069 (E2 81 A6 to A9), go: "invoice\u202Etxt.exe" must not read as a
    // text file.
    if (byte == 0xE2 && i + 2 < name.size()) {
      const auto second = static_cast<unsigned char>(name[i + 1]);
      const auto third = static_cast<unsigned char>(name[i + 2]);
      if ((second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9)) {
        i += 2;
        continue;
      }
    }
    // Testing single bytes is enough here: every byte of a multi-byte UTF-8 character is 0x80 or
    // above, so none can match.
    const bool forbidden = byte < 0x20 || byte == 0x7F || byte == '"' || byte == '*' || byte == '/' || byte == ':' ||
                           byte == '<' || byte == '>' || byte == '?' || byte == '\\' || byte == '|';
    result += forbidden ? '_' : static_cast<char>(byte);
  }
  return result;
}

std::string sanitize_download_file_name(std::string_view proposed) {
  std::string_view trimmed = trim_white_space(proposed);
  if (trimmed.empty()) return std::string(kFallbackFileName);
  std::string_view component = final_component(trimmed);
  if (component.empty()) component = kFallbackFileName;
  std::string replaced = replace_forbidden_file_name_chars(component);
  // Replacement can expose new spaces by removing characters, hence the first trim; stripping dots
  // can expose more, hence the last. It is a single pass: "notes. . ." ends as "notes. .".
  std::string_view cleaned = trim_white_space(strip_trailing_dots(trim_white_space(replaced)));
  if (cleaned.empty()) return std::string(kFallbackFileName);
  return std::string(cleaned);
}

NameParts split_download_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  NameParts parts;
  if (dot == std::string_view::npos || dot == 0) {
    parts.stem = name;
  } else {
    parts.stem = name.substr(0, dot);
    parts.extension_part = name.substr(dot);
  }
  // Reached only for an empty name, since a leading dot keeps the whole name as the stem.
  if (parts.stem.empty()) parts.stem = kFallbackStem;
  return parts;
}

std::string download_name_candidate(const NameParts& parts, std::uint64_t index) {
  if (index == 0) return parts.stem + parts.extension_part;
  // Every index past the last numbered one gives this same name, so counting further brings
  // nothing new.
  if (index > kLastNumberedCandidate) return parts.stem + "-4294967295" + parts.extension_part;
  return parts.stem + " (" + std::to_string(index) + ")" + parts.extension_part;
}

bool download_path_exists(const std::filesystem::path& path) {
  // Any stat failure reads as free, not only a missing name.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace qiro::save_download

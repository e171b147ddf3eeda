#pragma once
// The web application's files as they are stored in the executable: each one Brotli stream,
// with the content-policy hashes of its scripts computed at build time.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qiro::config {

struct AssetEntry {
  std::string_view path;       // "/index.html"
  std::string_view mime_type;  // "text/html"
  std::span<const unsigned char> brotli;
  std::size_t size;            // decompressed bytes
};

class AssetTable {
 public:
  AssetTable() = default;
  // Entries must be sorted by path, without duplicates.
  explicit AssetTable(std::span<const AssetEntry> sorted_entries) : entries_(sorted_entries) {}

  [[nodiscard]] const AssetEntry* find(std::string_view path) const;
  // The file's bytes, or nullopt when the path is unknown or the stream is corrupt.
  [[nodiscard]] std::optional<std::string> read(std::string_view path) const;
  [[nodiscard]] std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

[[nodiscard]] std::optional<std::string> decompress_brotli(std::span<const unsigned char> stream,
                                                           std::size_t expected_size);

struct EmbeddedAssets {
  AssetTable table;
  std::vector<std::string> script_hashes;  // "'sha256-…'", one per script file
  std::map<std::string, std::vector<std::string>> inline_script_hashes;  // by page path
};

// Defined by the build's generated asset table.
[[nodiscard]] const EmbeddedAssets& embedded_assets();

}  // namespace qiro::config

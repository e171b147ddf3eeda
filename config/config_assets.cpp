/*
 * Looks up stored web files by exact path and decodes their Brotli streams anew on each read. An
 * unknown path and a failed decode both end as nullopt, so callers of read can't tell them apart.
 */
#include "config_assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace qiro::config {

const AssetEntry* AssetTable::find(std::string_view path) const {
  // Binary search: in an unsorted table it could miss a path that is present.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  return it != entries_.end() && it->path == path ? &*it : nullptr;
}

std::optional<std::string> AssetTable::read(std::string_view path) const {
  const AssetEntry* entry = find(path);
  if (!entry) return std::nullopt;
  return decompress_brotli(entry->brotli, entry->size);
}

std::optional<std::string> decompress_brotli(std::span<const unsigned char> stream, std::size_t expected_size) {
  std::string out(expected_size, '\0');
  // Goes in as the buffer's capacity and comes back as the bytes produced. A stream that is too
  // long fails for lack of room; one that is too short succeeds with a smaller count, so the count
  // is compared too.
  std::size_t written = out.size();
  auto* dest = reinterpret_cast<uint8_t*>(out.data());
  if (BrotliDecoderDecompress(stream.size(), stream.data(), &written, dest) != BROTLI_DECODER_RESULT_SUCCESS ||
      written != expected_size)
    return std::nullopt;
  return out;
}

}  // namespace qiro::config

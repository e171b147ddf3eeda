/*
 * Checks the asset table linked into the test binary against itself: its order, sizes, pages and
 * the script hashes of the content policy. The hashes are computed again from the decompressed
 * bytes, so a table whose files and hashes come from different builds fails here. The last test
 * calls the decoder directly with damaged streams and wrong sizes.
 */
#include "config_assets.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <regex>

namespace qiro::config {
namespace {

// Builds a hash in the form a content policy expects, single quotes included, so it can be
// compared with the stored strings as it is.
std::string hash_source(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The length macro counts the terminating zero: 32 digest bytes give 44 characters, so the array
  // has 45.
  char b64[sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

// Compares the path's ending only, and case matters. The size test comes first because the
// subtraction would wrap for a path shorter than the extension.
bool is_script(std::string_view path) {
  for (std::string_view ext : {".js", ".mjs", ".cjs"})
    if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) return true;
  return false;
}

TEST(EmbeddedAssetsTest, EveryEntryDecompressesToItsSize) {
  const auto& table = embedded_assets().table;
  ASSERT_FALSE(table.entries().empty());
  for (const auto& entry : table.entries()) {
    auto bytes = table.read(entry.path);
    // Fatal, because the next line dereferences the result.
    ASSERT_TRUE(bytes) << entry.path;
    EXPECT_EQ(bytes->size(), entry.size) << entry.path;
    EXPECT_EQ(entry.path[0], '/') << entry.path;
  }
  // find relies on this order. is_sorted accepts equal neighbours, so a duplicate path would not
  // show here.
  EXPECT_TRUE(std::is_sorted(table.entries().begin(), table.entries().end(),
                             [](const AssetEntry& a, const AssetEntry& b) { return a.path < b.path; }));
}

TEST(EmbeddedAssetsTest, HoldsTheFourPages) {
  for (const char* page : {"/index.html", "/notification-service.html", "/notification.html", "/call-mini.html"}) {
    const auto* entry = embedded_assets().table.find(page);
    ASSERT_NE(entry, nullptr) << page;
    EXPECT_EQ(entry->mime_type, "text/html");
    EXPECT_TRUE(embedded_assets().inline_script_hashes.contains(page)) << page;
  }
}

TEST(EmbeddedAssetsTest, EveryScriptHashIsListed) {
  const auto& assets = embedded_assets();
  // Counted so that a table without scripts can't pass with an empty loop.
  std::size_t scripts = 0;
  for (const auto& entry : assets.table.entries()) {
    if (!is_script(entry.path)) continue;
    ++scripts;
    auto hash = hash_source(*assets.table.read(entry.path));
    EXPECT_NE(std::find(assets.script_hashes.begin(), assets.script_hashes.end(), hash), assets.script_hashes.end())
        << entry.path;
  }
  EXPECT_GT(scripts, 0u);
  // Each script's hash was found above, so an equal count rules out leftover hashes as long as no
  // two scripts have the same content.
  EXPECT_EQ(assets.script_hashes.size(), scripts);
}

TEST(EmbeddedAssetsTest, IndexInlineScriptHashesToItsMapEntry) {
  const auto& assets = embedded_assets();
  auto html = *assets.table.read("/index.html");
  std::smatch match;
  // [\s\S] also matches line breaks, which a dot does not, and the lazy *? stops at the first
  // closing tag. A tag with attributes, such as src, is not matched.
  ASSERT_TRUE(std::regex_search(html, match, std::regex("<script>([\\s\\S]*?)</script>")));
  EXPECT_NE(match[1].str().find("EXCALIDRAW_ASSET_PATH"), std::string::npos);
  // The hash covers the exact text between the tags, white space included. Comparing with a
  // one-element vector also proves that the page lists no second inline script.
  EXPECT_EQ(assets.inline_script_hashes.at("/index.html"), std::vector<std::string>{hash_source(match[1].str())});
  for (const char* page : {"/notification-service.html", "/notification.html", "/call-mini.html"})
    EXPECT_TRUE(assets.inline_script_hashes.at(page).empty()) << page;
}

TEST(EmbeddedAssetsTest, UnknownPathsYieldNothing) {
  const auto& table = embedded_assets().table;
  // Near misses of a real path: lookup adds no leading slash, drops no trailing one, folds no case
  // and resolves no "..".
  for (const char* path : {"/nope.html", "index.html", "", "/", "/index.html/", "/INDEX.HTML", "/../index.html"}) {
    EXPECT_EQ(table.find(path), nullptr) << path;
    EXPECT_FALSE(table.read(path)) << path;
  }
}

TEST(DecompressBrotliTest, RefusesCorruptOrMisSizedStreams) {
  const unsigned char empty_stream[] = {0x3b};  // the one-byte stream of an empty file
  EXPECT_EQ(decompress_brotli(empty_stream, 0), std::string());
  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0x00};
  EXPECT_FALSE(decompress_brotli(garbage, 4));
  const auto* entry = embedded_assets().table.find("/index.html");
  ASSERT_NE(entry, nullptr);
  // One byte too few leaves the decoder without room; one byte too many decodes but fails the
  // comparison of written with expected_size.
  EXPECT_FALSE(decompress_brotli(entry->brotli, entry->size - 1));
  EXPECT_FALSE(decompress_brotli(entry->brotli, entry->size + 1));
  // Here the size is right and the stream lacks its last byte, so the decoder itself has to report
  // the failure.
  EXPECT_FALSE(decompress_brotli(entry->brotli.first(entry->brotli.size() - 1), entry->size));
}

}  // namespace
}  // namespace qiro::config

#include "host_page_server.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "config_context.h"

namespace qiro::lib {
namespace {

const std::string kPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; object-src 'none'";

// The name must match exactly, case included. A missing header gives an empty string, just like a
// header with an empty value.
std::string header(const platform::PageResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "";
}

// Gives the form in which a policy lists an inline script. The 32 digest bytes become 44 base64
// characters with padding, and the length macro also counts the closing zero byte, which
// std::string(encoded) needs to find the end.
std::string sha256_source(const std::string& text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char encoded[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(encoded, sizeof encoded, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(encoded) + "'";
}

// A small table of its own, compressed here as the generator would.
class FixtureTable {
 public:
  void add(std::string path, std::string mime, const std::string& body) {
    std::vector<unsigned char> stream(BrotliEncoderMaxCompressedSize(body.size()) + 16);
    // Goes in as the room in the buffer and comes back as the length of the compressed stream, so
    // the resize below cuts off the unused tail.
    std::size_t size = stream.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                          reinterpret_cast<const uint8_t*>(body.data()), &size, stream.data());
    stream.resize(size);
    files_.push_back({std::move(path), std::move(mime), std::move(stream), body.size()});
  }
  config::EmbeddedAssets assets(std::vector<std::string> script_hashes,
                                std::map<std::string, std::vector<std::string>> inline_hashes) {
    // Sorting makes the order of the add() calls irrelevant, and entries_ is rebuilt from empty so
    // that a second call does not list a file twice.
    std::sort(files_.begin(), files_.end(), [](const File& a, const File& b) { return a.path < b.path; });
    entries_.clear();
    for (const auto& f : files_) entries_.push_back({f.path, f.mime, f.stream, f.size});
    return {config::AssetTable(entries_), std::move(script_hashes), std::move(inline_hashes)};
  }

 private:
  struct File {
    std::string path, mime;
    std::vector<unsigned char> stream;
    std::size_t size;
  };
  std::vector<File> files_;
  std::vector<config::AssetEntry> entries_;
};

// In the last case the empty directives vanish and script-src, absent from the policy, is appended
// as a copy of the default-src sources followed by both hashes. The fourth case shows script-src
// written out even when there is nothing to add to it.
TEST(ContentPolicy, ExtendsScriptSourcesAndAddsNoncesWhereTheyTakeEffect) {
  const std::vector<std::string> hashes{"'sha256-AAA='", "'sha256-BBB='"};
  const struct {
    std::string policy;
    // Filled by position: script hashes, script nonce, style nonce.
    PolicyAdditions additions;
    std::string expected;
  } cases[] = {
      {kPolicy, {hashes, std::nullopt, std::nullopt},
       "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='; style-src 'self' 'unsafe-inline'; "
       "object-src 'none'"},
      {kPolicy, {hashes, "n0nce", std::nullopt},
       "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB=' 'nonce-n0nce'; style-src 'self' "
       "'unsafe-inline'; object-src 'none'"},
      // A nonce would switch 'unsafe-inline' off; the directive is left as it is.
      {kPolicy, {{}, std::nullopt, "n0nce"},
       "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; object-src 'none'"},
      {"default-src 'self'; style-src 'self'", {{}, std::nullopt, "n0nce"},
       "default-src 'self'; style-src 'self' 'nonce-n0nce'; script-src 'self'"},
      // A missing directive starts from default-src.
      {"default-src 'self' https:;  ;", {hashes, std::nullopt, std::nullopt},
       "default-src 'self' https:; script-src 'self' https: 'sha256-AAA=' 'sha256-BBB='"},
  };
  for (const auto& c : cases) EXPECT_EQ(extend_content_security_policy(c.policy, c.additions), c.expected) << c.policy;
}

TEST(HostAddresses, OnlyTheHostOriginMapsToAssetPaths) {
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"qiro://localhost/index.html", "/index.html"},
      {"qiro://localhost/", "/index.html"},
      {"qiro://localhost", "/index.html"},
      {"qiro://localhost/assets/a%20b.js?v=1#top", "/assets/a b.js"},
      {"qiro://localhost/notification-service.html", "/notification-service.html"},
      {"qiro://localhost/panel/chat?tab=1#top", "/index.html"},
      {"qiro://localhost/auth/login/psw", "/index.html"},
      {"qiro://localhost/assets/missing.js", "/assets/missing.js"},
      {"qiro://localhost/x%2", std::nullopt},
      {"qiro://localhost/x%00", std::nullopt},
      {"qiro://localhost:1/index.html", std::nullopt},
      {"qiro://localhostx/index.html", std::nullopt},
      {"qiro://user@localhost/index.html", std::nullopt},
      {"https://localhost/index.html", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(host_asset_path(c.uri), c.path) << c.uri;
}

// A bare name gets its missing slash, and a rooted path keeps its query. //example.org/x also
// starts with a slash but names another host, so a leading slash alone must not be enough.
TEST(HostAddresses, PagePathsBecomeHostAddressesAndOtherOriginsAreRefused) {
  EXPECT_EQ(host_page_address("notification.html"), "qiro://localhost/notification.html");
  EXPECT_EQ(host_page_address("/call-mini.html?room=1"), "qiro://localhost/call-mini.html?room=1");
  EXPECT_EQ(host_page_address("qiro://localhost/index.html"), "qiro://localhost/index.html");
  EXPECT_EQ(host_page_address("sub/page.html"), "qiro://localhost/sub/page.html");
  for (const char* foreign : {"https://example.org/", "//example.org/x", "javascript:alert(1)", "file:///etc/passwd",
                              "qiro://other/x", "", "a\\b"}) {
    EXPECT_FALSE(host_page_address(foreign)) << foreign;
  }
}

TEST(PageServer, ServesPagesWithTheirPolicyAndAFreshNonce) {
  FixtureTable table;
  table.add("/index.html", "text/html",
            "<script nonce=\"__QIRO_SCRIPT_NONCE__\">go()</script><style nonce=\"__QIRO_STYLE_NONCE__\"></style>");
  table.add("/app.js", "text/javascript", "go()");
  // The list goes into the policy of pages and scripts alike; the map adds its hash for
  // /index.html only.
  const auto assets = table.assets({"'sha256-APP='"}, {{"/index.html", {"'sha256-INLINE='"}}});
  int made = 0;
  // The counter makes nonces predictable. Both tags of the first page carry nonce1, which shows
  // that one nonce is made per page and not one per placeholder.
  PageServer server(assets, kPolicy, [&made] { return std::optional<std::string>("nonce" + std::to_string(++made)); });

  auto page = server.serve("qiro://localhost/index.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html");
  EXPECT_EQ(page.body, "<script nonce=\"nonce1\">go()</script><style nonce=\"nonce1\"></style>");
  EXPECT_EQ(header(page, "Content-Security-Policy"),
            "default-src 'self'; script-src 'self' 'sha256-APP=' 'sha256-INLINE=' 'nonce-nonce1'; style-src 'self' "
            "'unsafe-inline'; object-src 'none'");
  EXPECT_NE(server.serve("qiro://localhost/").body, page.body);  // a new nonce each time

  // Scripts carry the policy too, for the workers they may start: every script hash, no nonce.
  auto script = server.serve("qiro://localhost/app.js");
  EXPECT_EQ(script.body, "go()");
  EXPECT_EQ(header(script, "Content-Security-Policy"),
            "default-src 'self'; script-src 'self' 'sha256-APP='; style-src 'self' 'unsafe-inline'; object-src 'none'");
  FixtureTable data_table;
  data_table.add("/data.json", "application/json", "{}");
  const auto data = data_table.assets({"'sha256-APP='"}, {});
  EXPECT_TRUE(PageServer(data, kPolicy).serve("qiro://localhost/data.json").headers.empty());

  for (const char* missing : {"qiro://localhost/nope.html", "qiro://other/index.html", "qiro://localhost/APP.JS"}) {
    auto answer = server.serve(missing);
    EXPECT_EQ(answer.status, 404) << missing;
    EXPECT_TRUE(answer.headers.empty());
  }
}

TEST(PageServer, RefusesAPageWhenNoNonceCanBeMadeAndADamagedStream) {
  FixtureTable table;
  table.add("/index.html", "text/html", "<p>x</p>");
  auto assets = table.assets({}, {});
  // This page has no nonce placeholder, yet a maker that answers nullopt still turns it into a
  // 500.
  PageServer no_random(assets, kPolicy, [] { return std::optional<std::string>(); });
  EXPECT_EQ(no_random.serve("qiro://localhost/index.html").status, 500);

  const unsigned char broken[] = {0x1b, 0xff, 0xff, 0x00};
  // The last field is the uncompressed length. The stream does not decode to the promised 40
  // bytes, so no part of it may be served as a page.
  const config::AssetEntry entries[] = {{"/index.html", "text/html", broken, 40}};
  config::EmbeddedAssets damaged{config::AssetTable(entries), {}, {}};
  PageServer server(damaged, kPolicy);
  EXPECT_EQ(server.serve("qiro://localhost/index.html").status, 500);
}

// The shipped pages under the shipped policy: every script hash, and the inline script of
// /index.html allowed by its own hash.
TEST(PageServer, TheEmbeddedIndexPageListsItsInlineScriptAndEveryScript) {
  ASSERT_GE(sodium_init(), 0);
  const auto context = config::build_generated_context(config::embedded_assets());
  PageServer server(*context.assets, context.content_security_policy);
  auto page = server.serve("qiro://localhost/index.html");
  ASSERT_EQ(page.status, 200);
  const std::string policy = header(page, "Content-Security-Policy");

  std::smatch inline_script;
  // Only a script tag without attributes matches. [\s\S] is used because a dot does not match line
  // breaks, and the lazy *? stops at the first closing tag. The captured text must be exact, since
  // a single changed space gives another hash.
  ASSERT_TRUE(std::regex_search(page.body, inline_script, std::regex("<script>([\\s\\S]*?)</script>")));
  EXPECT_NE(policy.find("script-src 'self' "), std::string::npos);
  EXPECT_NE(policy.find(sha256_source(inline_script[1].str())), std::string::npos) << policy;
  for (const auto& hash : context.assets->script_hashes) EXPECT_NE(policy.find(hash), std::string::npos) << hash;
  EXPECT_EQ(page.body.find("__QIRO_"), std::string::npos);

  // The call window's style block gets its nonce in the page; its policy keeps 'unsafe-inline'.
  auto call = server.serve("qiro://localhost/call-mini.html");
  ASSERT_EQ(call.status, 200);
  EXPECT_EQ(call.body.find("__QIRO_STYLE_NONCE__"), std::string::npos);
  // 16 bytes are 128 bits, which take 22 base64 characters and two padding signs.
  EXPECT_TRUE(std::regex_search(call.body, std::regex("<style nonce=\"[A-Za-z0-9+/]{22}==\">")));
  // The semicolon in the searched text proves that nothing, so no nonce either, follows
  // 'unsafe-inline' in the directive.
  EXPECT_NE(header(call, "Content-Security-Policy").find("style-src 'self' 'unsafe-inline';"), std::string::npos);
}

}  // namespace
}  // namespace qiro::lib

/*
 * Checks the updater's URL parser in two ways: against Node's own URL class over a list of inputs,
 * and against fixed expectations for what that comparison leaves out, namely the reason text, the
 * host and the port. The comparison passes the inputs and Node's answers through two JSON files in
 * a temporary directory and pairs them by position. It needs the Node program named by
 * QIRO_TEST_NODE; the other tests run without it.
 */
#include "self_update_url.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform_http_test_server.h"

namespace qiro::self_update {
namespace {

using platform::testing::read_file;
using platform::testing::run_program;
using platform::testing::TemporaryDirectory;
using platform::testing::write_file;

// Inputs whose outcome and serialisation must equal Node's WHATWG `URL` without a base.
const char* const kCases[] = {
    "https://example.com/downloads/updater-latest.json",
    "HTTPS://EXAMPLE.com",
    "https://example.com:443/x",
    "https://example.com:8443/x",
    "https://example.com:0443/x",
    "https://example.com:/x",
    "http://example.com:80/",
    "https://user:pa ss@example.com/",
    "https://user@example.com/",
    "https://a:b:c@d/",
    "https://a@b@c/",
    "https:example.com/x",
    "https:/example.com",
    "https:\\\\example.com\\a\\b",
    "  https://example.com/a  ",
    "https://exa\tmple.com/a\nb",
    "https://example.com/a/./b/../c",
    "https://example.com/a/%2e%2E/b",
    "https://example.com/a/b/..",
    "https://example.com/a/.",
    "https://example.com/..",
    "https://example.com/a b?c d#e f",
    "https://example.com/?q='x'&r=\"y\"",
    "https://example.com/\xc3\xa9t\xc3\xa9?\xc3\xa9#\xc3\xa9",
    "https://example.com/{a}^`|",
    "https://example.com/#`\"<>",
    "https://example.com/a?b#c?d",
    "https://example.com\\path",
    "https://example..com/",
    "https://example.com./",
    "https://a_b.example/",
    "https://ex%41mple.com/",
    "https://127.0.0.1:8080/",
    "https://0x7f.1/",
    "https://2130706433/",
    "https://0/",
    "https://1.2.3.256/",
    "https://1.2.3.4.5/",
    "https://1.2.3.08/",
    "https://09/",
    "https://0x/",
    "https://example.1/",
    "https://1.example/",
    "https://[::1]:443/",
    "https://[2001:DB8:0:0:1:0:0:1]/",
    "https://[0:0:0:0:0:0:0:0]/",
    "https://[1:0:0:2:0:0:0:3]/",
    "https://[::ffff:192.168.0.1]/",
    "https://[1::",
    "https://[::1/",
    "https://[::1.2.3]/",
    "https://[1:2:3:4:5:6:7:8:9]/",
    "https://exa mple.com/",
    "https://exa%20mple.com/",
    "https://%zz.com/",
    "https://exa<mple.com/",
    "https://example.com:99999/",
    "https://example.com:65535/",
    "https://example.com:12a/",
    "https://",
    "https:///x",
    "https://:443/",
    "https://@example.com/",
    "relative/path",
    "/absolute/path",
    "//example.com/x",
    "",
    "1https://x",
    "mailto:someone@example.com",
    "ftp://example.com/x",
    "file:///etc/passwd",
    "foo://h:1/x",
    "foo:/a/../b",
    "wss://example.com:443/",
};

TEST(AbsoluteUrlTest, AgreesWithNodesUrlParser) {
  TemporaryDirectory dir;
  nlohmann::json inputs = nlohmann::json::array();
  for (const char* input : kCases) inputs.push_back(input);
  // dump() escapes the tab, line break, quotes and backslashes in the inputs, so they reach Node
  // unchanged. It throws on text that is not valid UTF-8, so a new non-ASCII case must be valid
  // UTF-8.
  write_file(dir.path() / "cases.json", inputs.dump());
  const char* script =
      "const fs = require('fs');"
      "const cases = JSON.parse(fs.readFileSync(process.argv[1], 'utf8'));"
      "fs.writeFileSync(process.argv[2], JSON.stringify(cases.map((c) => {"
      "  try { const u = new URL(c); return { ok: true, href: u.href, protocol: u.protocol }; }"
      "  catch { return { ok: false }; } })));";
  // With -e there is no script path in process.argv, so argv[1] is cases.json and argv[2] is
  // node.json. An exit code other than 0 stops the test before node.json is read.
  ASSERT_EQ(run_program({QIRO_TEST_NODE, "-e", script, (dir.path() / "cases.json").string(),
                         (dir.path() / "node.json").string()}),
            0);
  auto expected = nlohmann::json::parse(read_file(dir.path() / "node.json"));
  // Answers are matched by index, so both lists must have the same length before expected[i] is
  // used.
  ASSERT_EQ(expected.size(), std::size(kCases));

  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    auto ours = parse_absolute_url(kCases[i]);
    const auto& node = expected[i];
    // ASSERT stops at the first disagreement, because value() below may be read only where both
    // sides accepted the input.
    ASSERT_EQ(ours.ok(), node["ok"].get<bool>())
        << '"' << kCases[i] << "\" " << (ours.ok() ? ours.value().href : ours.error().text);
    // Both sides refused: Node's entry then holds just ok, with no href or protocol to compare.
    if (!ours.ok()) continue;
    EXPECT_EQ(ours.value().href, node["href"]) << kCases[i];
    // Node's protocol keeps the colon, as in "https:", while scheme is stored without it.
    EXPECT_EQ(ours.value().scheme + ":", node["protocol"]) << kCases[i];
  }
}

// Pins the exact reason for a refusal, which the comparison with Node does not look at. 65536 is
// one above the largest 16-bit port. The literal with the two \x escapes is cut before "cher"
// because c is a hex digit and would otherwise be read as part of the second escape.
TEST(AbsoluteUrlTest, ExplainsWhyAUrlDoesNotParse) {
  struct Case {
    const char* input;
    const char* error;
  } cases[] = {
      {"updater-latest.json", "relative URL without a base"},
      {"", "relative URL without a base"},
      {"https://", "empty host"},
      {"https://user@/x", "empty host"},
      {"https://example.com:65536/", "invalid port number"},
      {"https://example.com:8o/", "invalid port number"},
      {"https://exa mple.com/", "invalid domain character"},
      {"https://1.2.3.256/", "invalid IPv4 address"},
      {"https://[::g]/", "invalid IPv6 address"},
      {"https://b\xc3\xbc" "cher.example/", "international domain names are not supported"},
  };
  for (const auto& c : cases) {
    auto url = parse_absolute_url(c.input);
    ASSERT_FALSE(url.ok()) << c.input;
    EXPECT_EQ(url.error().text, c.error) << c.input;
  }
}

TEST(AbsoluteUrlTest, GivesTheHostAndAPortOnlyWhenItIsNotTheDefault) {
  auto a = parse_absolute_url("https://Downloads.Example.com:8443/x");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.value().host, "downloads.example.com");
  EXPECT_EQ(a.value().port, 8443);
  auto b = parse_absolute_url("https://[0:0::1]:443/");
  ASSERT_TRUE(b.ok());
  // 0:0::1 is seven zero groups and a 1, so the serialised form shortens the whole run to "::".
  EXPECT_EQ(b.value().host, "[::1]");
  // 443 is the https default, so it is dropped even though the input spells it out; 8443 above is
  // kept.
  EXPECT_EQ(b.value().port, std::nullopt);
}

}  // namespace
}  // namespace qiro::self_update

/*
 * Holds parse_url to the answers Node's URL gives for a shared JSON table, and pins with literal
 * inputs what that comparison leaves open. The table test reads the cases, runs a Node script over
 * the same file and walks both arrays by index, so the script has to print one result per case in
 * the same order. Cases marked as outside the subset must fail as Unsupported and are compared no
 * further. The other tests cover bare "?" and "#", the reason texts and url_scheme.
 */
#include "base_url.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "base_test_paths.h"

namespace qiro::base {
namespace {

using nlohmann::json;

json read_cases() {
  std::ifstream file(QIRO_URL_CASES);
  EXPECT_TRUE(file) << QIRO_URL_CASES;
  // If the file did not open, the check above only records a failure; parse then throws on the
  // unreadable stream and ends the test.
  return json::parse(file);
}

// What Node's URL makes of every case of the table.
json node_results() {
  std::string command = std::string("'") + QIRO_NODE + "' '" + QIRO_URL_NODE_SCRIPT + "' '" + QIRO_URL_CASES + "'";
  // With pclose as the deleter, the pipe is closed and the child waited for even when json::parse
  // throws.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  EXPECT_TRUE(pipe) << command;
  std::string output;
  std::array<char, 4096> chunk;
  while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get())) output += chunk.data();
  return json::parse(output);
}

std::string port_text(const Url& url) { return url.port ? std::to_string(*url.port) : ""; }
// Node's search is "" both for no query and for a bare "?", so both states of the optional map to
// "" here.
std::string search_text(const Url& url) { return url.query && !url.query->empty() ? "?" + *url.query : ""; }
std::string hash_text(const Url& url) { return url.fragment && !url.fragment->empty() ? "#" + *url.fragment : ""; }

TEST(UrlTest, AgreesWithNodeOnTheSharedTable) {
  const json cases = read_cases();
  const json expected = node_results();
  ASSERT_EQ(cases.size(), expected.size());
  ASSERT_GT(cases.size(), 100u);

  int compared = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string input = cases[i]["url"];
    const json& node = expected[i];
    // The echoed input proves that index i is the same case on both sides before other fields are
    // compared.
    ASSERT_EQ(node["url"], input);
    auto parsed = parse_url(input);

    if (cases[i].value("outside", false)) {
      // The operands after << are evaluated only when the assertion fails, so value() is reached
      // only for a result that did parse.
      ASSERT_FALSE(parsed.ok()) << input << " is outside the subset but parsed as " << parsed.value().href();
      EXPECT_EQ(parsed.error().kind, UrlError::Unsupported) << input;
      continue;
    }
    ++compared;
    if (!node["ok"].get<bool>()) {
      EXPECT_FALSE(parsed.ok()) << input << " should not parse, got " << parsed.value().href();
      // EXPECT_FALSE does not leave the test, so error() needs its own guard against a result that
      // parsed.
      if (!parsed.ok()) {
        EXPECT_EQ(parsed.error().kind, UrlError::Invalid) << input;
      }
      continue;
    }
    ASSERT_TRUE(parsed.ok()) << input << " should parse as " << node["href"] << ": " << parsed.error().text;
    const Url& url = parsed.value();
    EXPECT_EQ(url.href(), node["href"]) << input;
    EXPECT_EQ(url.scheme + ":", node["protocol"]) << input;
    EXPECT_EQ(url.username, node["username"]) << input;
    EXPECT_EQ(url.password, node["password"]) << input;
    EXPECT_EQ(url.host, node["hostname"]) << input;
    EXPECT_EQ(port_text(url), node["port"]) << input;
    EXPECT_EQ(url.path, node["pathname"]) << input;
    EXPECT_EQ(search_text(url), node["search"]) << input;
    EXPECT_EQ(hash_text(url), node["hash"]) << input;
  }
  // Counts the cases not marked outside, including those Node rejects, so a table of mostly marked
  // cases cannot pass.
  EXPECT_GT(compared, 100);
}

TEST(UrlTest, KeepsABareQuestionMarkOrHashAsPresentButEmpty) {
  auto bare = parse_url("https://a/?#");
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare.value().query, std::optional<std::string>(""));
  EXPECT_EQ(bare.value().fragment, std::optional<std::string>(""));

  auto none = parse_url("https://a/");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value().query);
  EXPECT_FALSE(none.value().fragment);
}

// Replies quote these texts after a prefix of their own ("invalid updater endpoint: …").
TEST(UrlTest, ExplainsWhyAUrlDoesNotParse) {
  // Inputs sit at the edge of a rule: 65536 is one above the largest 16-bit port, and 256 one
  // above the largest last part of a dotted address. The split literal keeps \xbc from taking the
  // "c" of "cher" as another hex digit.
  struct Case {
    const char* input;
    UrlError kind;
    const char* reason;
  } cases[] = {
      {"updater-latest.json", UrlError::Invalid, "relative URL without a base"},
      {"", UrlError::Invalid, "relative URL without a base"},
      {"1https://x", UrlError::Invalid, "relative URL without a base"},
      {"https://", UrlError::Invalid, "empty host"},
      {"https://user@/x", UrlError::Invalid, "empty host"},
      {"https://:443/", UrlError::Invalid, "empty host"},
      {"https://example.com:65536/", UrlError::Invalid, "invalid port number"},
      {"https://example.com:8o/", UrlError::Invalid, "invalid port number"},
      {"https://exa mple.com/", UrlError::Invalid, "invalid domain character"},
      {"https://1.2.3.256/", UrlError::Invalid, "invalid IPv4 address"},
      {"https://[::g]/", UrlError::Invalid, "invalid IPv6 address"},
      {"https://[::1/", UrlError::Invalid, "invalid IPv6 address"},
      {"https://xn--a.com/", UrlError::Invalid, "invalid punycode label"},
      {"https://b\xc3\xbc" "cher.example/", UrlError::Unsupported, "international domain names are not supported"},
      {"file:///srv/updater-latest.json", UrlError::Unsupported, "scheme outside the supported set"},
      {"mailto:someone@example.com", UrlError::Unsupported, "scheme outside the supported set"},
  };
  for (const auto& c : cases) {
    auto url = parse_url(c.input);
    ASSERT_FALSE(url.ok()) << c.input << " parsed as " << url.value().href();
    EXPECT_EQ(url.error().kind, c.kind) << c.input;
    EXPECT_EQ(url.error().text, c.reason) << c.input;
  }
}

TEST(UrlTest, NamesTheSchemeAlsoOfUrlsOutsideTheSubset) {
  struct Case {
    const char* input;
    std::optional<std::string> scheme;
  } cases[] = {
      {"HTTPS://a/", "https"},
      {"  \tFi\nle:///x", "file"},
      {"Mailto:x", "mailto"},
      {"web+app:x", "web+app"},
      {"https:", "https"},
      {"", std::nullopt},
      {"relative/path", std::nullopt},
      {"//a/b:c", std::nullopt},
      {"1https://a/", std::nullopt},
      {"ht tp://a/", std::nullopt},
      {"https", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(url_scheme(c.input), c.scheme) << c.input;
}

}  // namespace
}  // namespace qiro::base

/*
 * Tests parsing, its refusals and the order of versions, with build metadata left out of the
 * comparison.
 */
#include "base_semver.h"

#include <gtest/gtest.h>

namespace qiro::base {
namespace {

// Records a failure for unparsable text but still returns 0.0.0, so the calling test goes on
// without touching an empty optional.
SemanticVersion v(const char* text) {
  auto parsed = parse_semantic_version(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(SemanticVersion{});
}

TEST(SemanticVersionTest, ParsesValidVersions) {
  auto version = v("0.2.44");
  EXPECT_EQ(version.major, 0u);
  EXPECT_EQ(version.minor, 2u);
  EXPECT_EQ(version.patch, 44u);
  EXPECT_EQ(v("1.0.0-rc.1+build.5").to_string(), "1.0.0-rc.1+build.5");
}

TEST(SemanticVersionTest, RefusesMalformedVersions) {
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+",
                          "1.2.3-a..b", " 1.2.3", "1.2.3 ", "1.-2.3", "1.2.x", "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_semantic_version(bad)) << '"' << bad << '"';
}

TEST(SemanticVersionTest, OrdersByPrecedence) {
  // Each version ranks below the next.
  const char* ascending[] = {"0.2.43", "0.2.44-rc.1", "0.2.44", "0.2.45-alpha", "0.2.45-alpha.1",
                             "0.2.45-alpha.beta", "0.2.45-beta.2", "0.2.45-beta.11", "0.2.45-rc.1",
                             "0.2.45", "0.10.0", "1.0.0"};
  // Compares neighbours and stops one short of the end because i + 1 is read. The pairs beta.2 and
  // beta.11, or 0.2.45 and 0.10.0, would fail if numbers were compared as text.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i)
    EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
}

TEST(SemanticVersionTest, IgnoresBuildMetadataInComparison) {
  EXPECT_EQ(v("1.2.3+a"), v("1.2.3+b"));
  EXPECT_EQ(v("1.2.3"), v("1.2.3+b"));
}

}  // namespace
}  // namespace qiro::base

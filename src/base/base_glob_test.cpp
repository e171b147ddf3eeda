/*
 * Tests whole-text glob matching and the patterns that compile refuses, one row or call per case.
 */
#include "base_glob.h"

#include <gtest/gtest.h>

namespace qiro::base {
namespace {

TEST(GlobPatternTest, Matches) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"main", "main", true},          {"main", "main2", false},       {"main", "mai", false},
      {"qiro-*", "qiro-toast", true},  {"qiro-*", "qiro-", true},      {"qiro-*", "xqiro-a", false},
      {"https://*", "https://a/b?c", true}, {"https://*", "http://a", false},
      {"mailto:*", "mailto:", true},   {"*a*b", "xxaxxbb", true},     {"a?c", "abc", true},
      {"a?c", "ac", false},            {"*", "", true},                {"**x", "yyx", true},
  };
  for (const auto& c : cases) {
    auto glob = GlobPattern::compile(c.pattern);
    // Stops the test at a pattern that does not compile, since the next line dereferences it.
    ASSERT_TRUE(glob) << c.pattern;
    EXPECT_EQ(glob->matches(c.text), c.matches) << c.pattern << " ~ " << c.text;
  }
}

TEST(GlobPatternTest, RefusesEmptyAndControlCharacters) {
  EXPECT_FALSE(GlobPattern::compile(""));
  EXPECT_FALSE(GlobPattern::compile("main\n"));
  // The explicit length 5 keeps the NUL inside the view; from the bare literal the view would end
  // at "ma", which compiles.
  EXPECT_FALSE(GlobPattern::compile(std::string_view("ma\0in", 5)));
}

}  // namespace
}  // namespace qiro::base

#include "base_utf8.h"

#include <gtest/gtest.h>

namespace qiro::base {
namespace {

using namespace std::string_view_literals;

TEST(Utf8, AcceptsTheWholeRangeAndRefusesBrokenSequences) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("plain ascii"));
  // The first and last character of each length.
  EXPECT_TRUE(is_valid_utf8("\x00\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"sv));
  EXPECT_TRUE(is_valid_utf8("\xED\x9F\xBF\xEE\x80\x80"));  // either side of the surrogates
  const std::string refused[] = {
      "\x80",              // lone continuation byte
      "a\xBF",             // continuation byte after a character
      "\xC2",              // truncated two-byte sequence
      "\xE2\x82",          // truncated three-byte sequence
      "\xF0\x9F\x98",      // truncated four-byte sequence
      "\xE2\x28\xA1",      // a second byte that is no continuation
      "\xC0\xAF",          // overlong '/'
      "\xC1\xBF",          // overlong two-byte form
      "\xE0\x80\x80",      // overlong NUL in three bytes
      "\xE0\x9F\xBF",      // overlong U+07FF
      "\xF0\x8F\xBF\xBF",  // overlong U+FFFF
      "\xED\xA0\x80",      // high surrogate
      "\xED\xBF\xBF",      // low surrogate
      "\xED\xA0\xBD\xED\xB8\x80",  // a surrogate pair written as two characters
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  // lead byte that never starts a character
      "\xFF",
  };
  for (const auto& bad : refused) EXPECT_FALSE(is_valid_utf8(bad)) << ::testing::PrintToString(bad);
}

TEST(Utf8, DecodesOneCharacterAndItsLength) {
  struct Case {
    std::string text;
    char32_t value;
    std::size_t length;
  };
  const Case cases[] = {
      {"a", U'a', 1},
      {"\u06a9x", 0x06A9, 2},
      {"\u200c", 0x200C, 3},
      {"\U0001F600", 0x1F600, 4},
      {"\U0010FFFF", 0x10FFFF, 4},
      {"", 0, 0},
      {"\xF0\x9F\x98", 0, 0},
  };
  for (const auto& c : cases) {
    const Utf8Character decoded = decode_utf8_character(c.text);
    EXPECT_EQ(decoded.length, c.length) << ::testing::PrintToString(c.text);
    if (c.length) {
      EXPECT_EQ(decoded.value, c.value) << ::testing::PrintToString(c.text);
    }
  }
}

TEST(Utf8, EncodesWhatItDecodes) {
  for (char32_t c : {U'\0', U'a', char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800},
                     char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    std::string text;
    append_utf8(text, c);
    const Utf8Character decoded = decode_utf8_character(text);
    EXPECT_EQ(decoded.value, c);
    EXPECT_EQ(decoded.length, text.size());
  }
}

TEST(Utf8, ReplacesEachBrokenByteAndKeepsTheRest) {
  EXPECT_EQ(make_valid_utf8("a\xFF" "b"), "a\uFFFDb");
  EXPECT_EQ(make_valid_utf8("\xC0\xAF"), "\uFFFD\uFFFD");
  EXPECT_EQ(make_valid_utf8("\xE2\x82"), "\uFFFD\uFFFD");
  EXPECT_EQ(make_valid_utf8("\u06a9\U0001F600"), "\u06a9\U0001F600");
  EXPECT_TRUE(is_valid_utf8(make_valid_utf8("\xED\xA0\x80\xF4\x90\x80\x80")));
}

TEST(TrimWhiteSpaceTest, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\t\n\v\f\ra\r\n", "a"},
      {"\u00a0a\u00a0", "a"},              // no-break space
      {"\u3000\u2003a\u2028\u2029", "a"},  // ideographic, em space, line and paragraph separators
      {"\u0085a\u1680", "a"},              // next line, ogham space mark
      {"\u202f\u205fa", "a"},
      {"\u200ca\u200c", "\u200ca\u200c"},  // ZWNJ is a letter joiner, not white space
      {"\ufeffa", "\ufeffa"},              // nor is the byte-order mark
      {"\u06a9\u0627\u0631", "\u06a9\u0627\u0631"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}

TEST(TrimWhiteSpaceTest, StopsAtBytesThatAreNotUtf8) {
  EXPECT_EQ(trim_white_space(" \xff "), "\xff");
  EXPECT_EQ(trim_white_space("\xa0 a"), "\xa0 a");  // a lone continuation byte is no character
}

TEST(TrimWhiteSpaceTest, DoesNotTrimBrokenOrDisguisedSpaces) {
  EXPECT_EQ(trim_white_space("\xC0\xA0" "a"), "\xC0\xA0" "a");  // an overlong space is no space
  EXPECT_EQ(trim_white_space("a\xE3\x80"), "a\xE3\x80");           // a truncated U+3000
  EXPECT_EQ(trim_white_space("a \xE3\x80\x80"), "a");
}

TEST(BlankTest, IsEmptyOnceTrimmed) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\u00a0\u3000\r\n"));
  EXPECT_FALSE(is_blank(" a "));
  EXPECT_FALSE(is_blank("\u200c"));
  EXPECT_FALSE(is_blank("\xC0\xA0"));
}

}  // namespace
}  // namespace qiro::base

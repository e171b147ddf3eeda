#include "save_download_text.h"

#include <gtest/gtest.h>

namespace qiro::save_download {
namespace {

TEST(TrimWhiteSpaceTest, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"   ", ""},
      {"a", "a"},
      {" \t\n\v\f\ra b\r\n", "a b"},
      {"\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000x\u0085", "x"},
      // Not White_Space: zero-width space, zero-width non-joiner, BOM.
      {"\u200bx\u200b", "\u200bx\u200b"},
      {"\u200cx", "\u200cx"},
      {"\ufeffx", "\ufeffx"},
      {"  \u0628\u0627  ", "\u0628\u0627"},
      // Broken UTF-8 at an end is kept as it is.
      {"\xe3\x80 x \xc2", "\xe3\x80 x \xc2"},
  };
  for (const auto& [input, trimmed] : cases) EXPECT_EQ(trim_white_space(input), trimmed) << input;
}

}  // namespace
}  // namespace qiro::save_download

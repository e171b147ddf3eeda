/*
 * Pins down the bytes of the hand-over payload in both directions: the working directory, a bar
 * before each argument, and one NUL at the end. The encoding test compares whole payloads, the
 * decoding tests show that bars cannot be escaped, and the last test expects no value at all for
 * malformed bytes. The literals carry the s suffix because a plain C string would lose its final
 * NUL.
 */
#include "platform_single_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qiro::platform {
namespace {

using namespace std::string_literals;

TEST(HandOverPayload, EncodesDirectoryBarArgumentsAndOneNul) {
  // With no arguments the bar after the directory stays, so "/" becomes "/|" and the NUL.
  const struct {
    std::optional<std::string_view> directory;
    std::vector<std::string> arguments;
    std::string expected;
  } cases[] = {
      {"/home/user", {"/usr/bin/qirodesk"}, "/home/user|/usr/bin/qirodesk\0"s},
      {"/home/user", {"/usr/bin/qirodesk", "--x", "a file.txt"}, "/home/user|/usr/bin/qirodesk|--x|a file.txt\0"s},
      {std::nullopt, {"/usr/bin/qirodesk"}, "|/usr/bin/qirodesk\0"s},
      // A directory that is not UTF-8 is sent empty; an argument keeps its valid part.
      {"/tmp/\xff", {"/usr/bin/qirodesk", "a\xff"}, "|/usr/bin/qirodesk|a\xEF\xBF\xBD\0"s},
      {"/", {"q", "\xF0\x9F\x98\x80"}, "/|q|\xF0\x9F\x98\x80\0"s},
      {"/", {}, "/|\0"s},
  };
  for (const auto& c : cases) {
    const std::string payload = encode_hand_over(c.directory, c.arguments);
    EXPECT_EQ(payload, c.expected) << c.expected;
    // The data size counts the NUL.
    EXPECT_EQ(payload.back(), '\0');
  }
}

TEST(HandOverPayload, DecodesEveryBarAsASplit) {
  auto decoded = decode_hand_over("/work|/usr/bin/qirodesk|a|b|c\0"s);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->working_directory, "/work");
  EXPECT_EQ(decoded->arguments, (std::vector<std::string>{"/usr/bin/qirodesk", "a", "b", "c"}));

  // An argument that carried a bar arrives as two pieces.
  decoded = decode_hand_over(encode_hand_over("/w", std::vector<std::string>{"q", "x|y"}));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->arguments, (std::vector<std::string>{"q", "x", "y"}));

  // An absent directory is encoded as empty text, so after decoding it can no longer be told from
  // an empty one.
  decoded = decode_hand_over("|q\0"s);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->working_directory, "");
  EXPECT_EQ(decoded->arguments, (std::vector<std::string>{"q"}));
}

TEST(HandOverPayload, RoundTripsArgumentsWithoutBars) {
  // The empty last argument leaves a bar right before the NUL and must come back as an empty
  // string, not vanish.
  const std::vector<std::string> arguments{"/opt/QiroDesk/qirodesk", "--flag", "شهر", ""};
  auto decoded = decode_hand_over(encode_hand_over("/home/کاربر", arguments));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, (HandOver{"/home/کاربر", arguments}));
}

TEST(HandOverPayload, RefusesMalformedBytes) {
  // The last entry has kLongestHandOver bytes before its NUL, so its size is one above that
  // constant.
  const std::string refused[] = {
      ""s,
      "/w|q"s,              // no terminating NUL
      "/w|q\0extra\0"s,     // a NUL inside
      "/w|\xC0\xAF\0"s,     // overlong form
      "/w|\xED\xA0\x80\0"s,  // surrogate
      "/w|\xF4\x90\x80\x80\0"s,  // above U+10FFFF
      std::string(kLongestHandOver, 'a') + '\0',
  };
  // The size is printed to identify the failing entry, as the raw bytes may be unreadable.
  for (const auto& payload : refused) EXPECT_FALSE(decode_hand_over(payload)) << payload.size();
}

}  // namespace
}  // namespace qiro::platform

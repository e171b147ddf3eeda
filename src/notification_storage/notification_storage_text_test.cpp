/*
 * Checks the byte-length and blankness rule for stored texts, then the UTF-16 little-endian coding
 * in both directions. Exact bytes are pinned for the encoder, a round trip ties the decoder to it,
 * and malformed input must give nullopt on either side instead of a replacement character.
 */
#include "notification_storage_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace qiro::notification_storage {
namespace {

std::vector<unsigned char> bytes(const platform::SecretBytes& blob) { return {blob.data(), blob.data() + blob.size()}; }

TEST(FilledTextTest, CountsBytesBeforeTrimming) {
  EXPECT_TRUE(is_filled_text(std::string(512, 'a'), 512));
  EXPECT_FALSE(is_filled_text(std::string(513, 'a'), 512));
  EXPECT_FALSE(is_filled_text(std::string(511, 'a') + "  ", 512));  // 513 bytes, spaces included
  EXPECT_TRUE(is_filled_text(std::string(255, 'a') + "\u0628", 257));  // a two-byte letter counts 2
  EXPECT_FALSE(is_filled_text(std::string(256, 'a') + "\u0628", 257));
  EXPECT_FALSE(is_filled_text(" \u3000 ", 512));
  EXPECT_FALSE(is_filled_text("", 512));
}

TEST(Utf16Test, EncodesLittleEndianWithoutTerminator) {
  auto blob = encode_utf16le("A\u0628\U0001F600");
  ASSERT_TRUE(blob);
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give the high surrogate 0xD83D and
  // its lower ten, 0x200, the low surrogate 0xDE00, each stored low byte first.
  EXPECT_EQ(bytes(*blob), (std::vector<unsigned char>{0x41, 0x00, 0x28, 0x06, 0x3D, 0xD8, 0x00, 0xDE}));
  auto empty = encode_utf16le("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 0u);
}

TEST(Utf16Test, RefusesInvalidUtf8) {
  // In order: a byte UTF-8 never uses, an overlong zero, an encoded surrogate, a cut-off sequence,
  // a stray continuation byte, and a value past U+10FFFF.
  for (std::string bad : {"\xff", "\xc0\x80", "\xed\xa0\x80", "\xe2\x82", "a\x80", "\xf4\x90\x80\x80"})
    EXPECT_FALSE(encode_utf16le(bad)) << ::testing::PrintToString(bad);
}

TEST(Utf16Test, DecodesWhatItEncodes) {
  const std::string text = "organization:example.com \u06a9\u200c\u0647\U0001F600\"\\";
  auto blob = encode_utf16le(text);
  ASSERT_TRUE(blob);
  EXPECT_EQ(decode_utf16le(blob->view()), text);
}

TEST(Utf16Test, RefusesOddLengthsAndUnpairedSurrogates) {
  const std::vector<std::vector<unsigned char>> bad = {
      {0x41},                          // odd length
      {0x41, 0x00, 0x42},              // odd length
      {0x3D, 0xD8},                    // high surrogate at the end
      {0x3D, 0xD8, 0x41, 0x00},        // high surrogate followed by a letter
      {0x00, 0xDE, 0x3D, 0xD8},        // low before high
      {0x00, 0xDE},                    // lone low surrogate
      {0x3D, 0xD8, 0x3D, 0xD8},        // two highs
  };
  for (const auto& blob : bad) EXPECT_FALSE(decode_utf16le(blob)) << ::testing::PrintToString(blob);
  // No bytes are a valid empty text, not a failure.
  EXPECT_EQ(decode_utf16le(std::vector<unsigned char>{}), "");
}

}  // namespace
}  // namespace qiro::notification_storage

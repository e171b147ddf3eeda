/*
 * Checks the secret buffer and credential naming without touching a keyring. SecretBytes must copy
 * its input, then leave nothing behind when moved from.
 */
#include "platform_credential_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace qiro::platform {
namespace {

TEST(SecretBytesTest, CopiesMovesAndLeavesTheSourceEmpty) {
  const std::vector<unsigned char> secret{1, 2, 3, 4};
  SecretBytes bytes{std::span<const unsigned char>(secret)};
  ASSERT_EQ(bytes.size(), 4u);
  EXPECT_EQ(std::vector<unsigned char>(bytes.data(), bytes.data() + 4), secret);

  SecretBytes moved = std::move(bytes);
  EXPECT_EQ(moved.size(), 4u);
  EXPECT_EQ(bytes.size(), 0u);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_EQ(bytes.data(), nullptr);
}

TEST(SecretBytesTest, WipeSecretZeroesTheTextInPlace) {
  std::string token = "refresh-token";
  wipe_secret(token);
  // Wiping keeps the length: the 13 characters of the token become 13 zero bytes, not an empty
  // string.
  EXPECT_EQ(token, std::string(13, '\0'));
}

TEST(CredentialNameTest, TargetNameIsKeyThenService) {
  CredentialName name{"com.qiro.desk.notification-sessions", "organization:example.com"};
  // The dot after "example.com" is the joiner between key and service.
  EXPECT_EQ(name.target_name(), "organization:example.com.com.qiro.desk.notification-sessions");
  EXPECT_EQ(name.user_name(), "organization:example.com");
}

}  // namespace
}  // namespace qiro::platform

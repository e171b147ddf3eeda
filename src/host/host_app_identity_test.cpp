/*
 * Checks which identifiers are accepted and the exact names and paths derived from a good one. The
 * folder tests pass the variables' values as arguments instead of changing the process
 * environment, so they do not depend on the machine they run on.
 */
#include "host_app_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qiro::lib {
namespace {

TEST(AppIdentifierTest, AcceptsOneTo255BytesOfLettersDigitsAndDashDotUnderscore) {
  // Includes both ends of the length range, 1 and 255 bytes, and one string holding every allowed
  // character.
  const std::vector<std::string> good = {
      "com.qiro.desk", "a", "Z", "0", "-", ".", "_", "A-b.c_9", std::string(255, 'x'),
      "0123456789-abcdefghijklmnopqrstuvwxyz.ABCDEFGHIJKLMNOPQRSTUVWXYZ_"};
  for (const std::string& identifier : good) EXPECT_TRUE(is_valid_app_identifier(identifier)) << identifier;
}

TEST(AppIdentifierTest, RefusesEverythingElse) {
  // 256 bytes is one over the limit. Space, tab and newline are tried at the edges, and a space
  // also in the middle, where only the byte check can refuse it.
  const std::vector<std::string> bad = {
      "",
      std::string(256, 'x'),
      " com.qiro.desk",
      "com.qiro.desk ",
      "com.qiro.desk\n",
      "\tcom",
      "com qiro",
      "com/qiro",
      "com:qiro",
      "..\\desk",
      "com.qiro.d\xC3\xA9sk",  // é
      "com+qiro",
      "com*",
  };
  for (const std::string& identifier : bad) {
    // The size helps to tell apart entries whose difference is hard to see in print, such as a
    // trailing newline.
    EXPECT_FALSE(is_valid_app_identifier(identifier)) << '"' << identifier << "\" (" << identifier.size() << " bytes)";
  }
  // The explicit length of 8 keeps the NUL and the text after it in the view. Without it the view
  // would end at "com", which is valid.
  EXPECT_FALSE(is_valid_app_identifier(std::string_view("com\0qiro", 8)));
  EXPECT_EQ(kInvalidAppIdentifierText, "invalid desktop application identifier");
}

TEST(AppIdentityTest, DerivedNames) {
  EXPECT_EQ(credential_service_name("com.qiro.desk"), "com.qiro.desk.notification-sessions");
  const SingleInstancePaths paths = single_instance_paths("/run/user/1000", "com.qiro.desk");
  EXPECT_EQ(paths.lock_file, "/run/user/1000/com.qiro.desk.lock");
  EXPECT_EQ(paths.socket, "/run/user/1000/com.qiro.desk.socket");
}

TEST(AppIdentityTest, DataFolderFollowsTheXdgRules) {
  // With both values usable, XDG_DATA_HOME wins and no ".local/share" is added.
  EXPECT_EQ(app_data_folder("com.qiro.desk", "/data", "/home/u"), "/data/com.qiro.desk");
  EXPECT_EQ(app_data_folder("com.qiro.desk", nullptr, "/home/u"), "/home/u/.local/share/com.qiro.desk");
  // Empty and relative values are invalid by the XDG rules.
  EXPECT_EQ(app_data_folder("com.qiro.desk", "", "/home/u"), "/home/u/.local/share/com.qiro.desk");
  EXPECT_EQ(app_data_folder("com.qiro.desk", "data", "/home/u"), "/home/u/.local/share/com.qiro.desk");
  EXPECT_EQ(app_data_folder("com.qiro.desk", nullptr, nullptr), std::nullopt);
  // Two relative values leave no folder to use, the same result as two unset ones.
  EXPECT_EQ(app_data_folder("com.qiro.desk", "relative", "also-relative"), std::nullopt);
}

}  // namespace
}  // namespace qiro::lib

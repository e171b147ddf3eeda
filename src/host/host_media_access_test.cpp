/*
 * Pins the exact JSON text of both replies, so a renamed key, a changed order or a changed default
 * fails here.
 */
#include "host_media_access.h"

#include <gtest/gtest.h>

namespace qiro::lib {
namespace {

TEST(MediaAccessTest, AnswersGrantedWithKeysInRecordOrder) {
  auto media = request_os_media_access();
  ASSERT_TRUE(media.ok());
  EXPECT_EQ(media.value().dump(), R"({"camera":true,"microphone":true})");
  auto screen = request_os_screen_share_access();
  ASSERT_TRUE(screen.ok());
  EXPECT_EQ(screen.value().dump(), R"({"screen":true})");
}

// The false values prove that the fields are read, which the all-true defaults above cannot show.
TEST(MediaAccessTest, RecordsWriteBooleansInDeclaredOrder) {
  EXPECT_EQ(to_json(MediaAccessStatus{false, true}).dump(), R"({"camera":false,"microphone":true})");
  EXPECT_EQ(to_json(ScreenShareAccessStatus{false}).dump(), R"({"screen":false})");
}

}  // namespace
}  // namespace qiro::lib

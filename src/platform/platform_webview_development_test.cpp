/*
 * Checks which origins discovery_origin_script_for turns into a page script, which it passes over
 * and which it refuses; each origin goes in as an argument, so the environment plays no part.
 */
#include "platform_webview_development.h"

#include <gtest/gtest.h>

namespace qiro::platform::development {
namespace {

TEST(DevelopmentDiscoveryOrigin, AnUnsetOriginAddsNoScript) {
  auto script = discovery_origin_script_for("");
  ASSERT_TRUE(script);
  EXPECT_FALSE(script.value());
}

TEST(DevelopmentDiscoveryOrigin, TheTestServicesHttpsOriginIsNamedToThePages) {
  auto script = discovery_origin_script_for("https://127.0.0.1:40123");
  ASSERT_TRUE(script);
  ASSERT_TRUE(script.value());
  EXPECT_NE(script.value()->find("discoveryOrigin: 'https://127.0.0.1:40123'"), std::string::npos);
}

TEST(DevelopmentDiscoveryOrigin, EverythingButHttpsOnLoopbackWithAPortIsRefused) {
  for (const char* origin :
       {"http://127.0.0.1:5181", "https://127.0.0.1", "https://127.0.0.1:", "https://127.0.0.1:0", "https://127.0.0.1:65536",
        "https://127.0.0.1:5181/", "https://127.0.0.1:5181'});alert(1);//", "https://127.0.0.10:5181",
        "https://localhost:5181", "https://demo.qiro.test"}) {
    auto script = discovery_origin_script_for(origin);
    ASSERT_FALSE(script) << origin;
    EXPECT_EQ(script.error().kind, PlatformError::InvalidInput) << origin;
  }
}

}  // namespace
}  // namespace qiro::platform::development

/*
 * Tests the rules WindowSystem keeps for all backends, using the fake without a delegate. Requests
 * go in through the public methods; the results, the label list and the fake's recorded calls then
 * show whether a request was refused early or reached the backend.
 */
#include "platform_window_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform_window_system_fake.h"

namespace qiro::platform {
namespace {

// A spec that passes the checks if its label does: the size stays at the default 800 by 600.
WindowSpec spec(std::string label) {
  WindowSpec s;
  s.label = std::move(label);
  s.url = "qiro://localhost/index.html";
  return s;
}

TEST(WindowLabels, AllowTheFrameworkAlphabetOnly) {
  for (const char* label : {"main", "notification-service", "qiro-toast", "a/b:c_d", "X9"}) {
    EXPECT_TRUE(is_valid_window_label(label)) << label;
  }
  // The 129 letters are one byte over the limit, and é fails because its bytes are not ASCII
  // letters.
  for (const std::string& label : {std::string(), std::string("has space"), std::string("dot.ted"), std::string("é"),
                                  std::string(129, 'a'), std::string("semi;colon")}) {
    EXPECT_FALSE(is_valid_window_label(label)) << label;
  }
}

TEST(WindowSystem, RefusesALabelInUseOrMalformedAndKeepsCreationOrder) {
  FakeWindowSystem windows;
  ASSERT_TRUE(windows.create_window(spec("main")).ok());
  ASSERT_TRUE(windows.create_window(spec("notification-service")).ok());
  auto again = windows.create_window(spec("main"));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().text, "a window with the label main already exists");
  EXPECT_FALSE(windows.create_window(spec("bad label")).ok());
  WindowSpec empty = spec("zero");
  // The label is valid and unused, so only the width can cause the refusal.
  empty.width = 0;
  EXPECT_FALSE(windows.create_window(empty).ok());
  EXPECT_EQ(windows.window_labels(), (std::vector<std::string>{"main", "notification-service"}));
  // The refused requests never reached the backend.
  EXPECT_EQ(windows.calls(), (std::vector<std::string>{"create main", "create notification-service"}));
}

TEST(WindowSystem, RequestsForAnUnknownLabelAnswerNotFoundWithoutTheBackend) {
  FakeWindowSystem windows;
  ASSERT_TRUE(windows.create_window(spec("main")).ok());
  auto shown = windows.show("qiro-toast");
  ASSERT_FALSE(shown.ok());
  EXPECT_EQ(shown.error().kind, PlatformError::NotFound);
  EXPECT_EQ(shown.error().text, "no window has the label qiro-toast");
  EXPECT_FALSE(windows.is_visible("qiro-toast").ok());
  EXPECT_FALSE(windows.current_monitor("").ok());
  // The single call is the create; none of the three requests above was recorded.
  EXPECT_EQ(windows.calls().size(), 1u);
}

TEST(WindowSystem, RefusesSizesBelowOnePixelAndPositionsThatAreNotNumbers) {
  FakeWindowSystem windows;
  ASSERT_TRUE(windows.create_window(spec("main")).ok());
  EXPECT_FALSE(windows.set_size("main", 0.5, 10).ok());
  // NaN needs its own case because it compares false with everything.
  EXPECT_FALSE(windows.set_size("main", 10, std::nan("")).ok());
  EXPECT_FALSE(windows.set_position("main", std::numeric_limits<double>::infinity(), 0).ok());
  // Exactly one pixel is the smallest size accepted.
  EXPECT_TRUE(windows.set_size("main", 1, 1).ok());
  EXPECT_EQ(windows.window("main").width, 1);
}

TEST(WindowSystem, ADestroyedWindowIsForgottenAndItsLabelFreeAgain) {
  FakeWindowSystem windows;
  ASSERT_TRUE(windows.create_window(spec("qiro-toast")).ok());
  ASSERT_TRUE(windows.destroy("qiro-toast").ok());
  EXPECT_FALSE(windows.has_window("qiro-toast"));
  // Succeeds only if destroy took the label out of the base class's list as well.
  EXPECT_TRUE(windows.create_window(spec("qiro-toast")).ok());
}

TEST(WindowSystem, ABackendFailureIsNotRecordedAsAWindow) {
  FakeWindowSystem windows;
  // The switch covers one call, so the first create fails in the backend and the second, with the
  // same label, goes through.
  windows.fail_next_call();
  EXPECT_FALSE(windows.create_window(spec("main")).ok());
  EXPECT_FALSE(windows.has_window("main"));
  EXPECT_TRUE(windows.create_window(spec("main")).ok());
}

}  // namespace
}  // namespace qiro::platform

#include "shell_window_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qiro::lib {
namespace {

TEST(WindowFitTest, DividesTheWorkAreaByTheScaleAndClampsWithoutRounding) {
  struct Case {
    MonitorWorkArea monitor;
    LogicalSize expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {{1920, 1040, 1.5}, {1280, 1040 / 1.5}},  // 693.333…
      {{3840, 2100, 1}, {1440, 760}},
      {{1280, 720, 1}, {1280, 720}},
      {{1440, 760, 1}, {1440, 760}},
      {{2880, 1520, 2}, {1440, 760}},
      {{1366, 728, 1.25}, {1092.8, 582.4}},
      {{10, 5, 0}, {1000, 500}},     // 0 counts as 0.01
      {{10, 5, 0.001}, {1000, 500}}, // below 0.01 too
      {{10, 5, -2}, {1000, 500}},
      {{10, 5, nan}, {1000, 500}},
      {{0, 0, 1}, {1, 1}},
      {{-100, 300, 1}, {1, 300}},
      {{1, 1, 4}, {1, 1}},
  };
  for (const Case& c : cases) {
    const LogicalSize fitted = fit_main_window(c.monitor, std::nullopt);
    EXPECT_DOUBLE_EQ(fitted.width, c.expected.width) << c.monitor.width << "x" << c.monitor.height << "@" << c.monitor.scale_factor;
    EXPECT_DOUBLE_EQ(fitted.height, c.expected.height) << c.monitor.width << "x" << c.monitor.height << "@" << c.monitor.scale_factor;
  }
  EXPECT_NE(fit_main_window(MonitorWorkArea{1920, 1040, 1.5}, std::nullopt).height, 693.0);
}

TEST(WindowFitTest, TakesTheWindowsMonitorThenThePrimaryThenTheConfiguredSize) {
  const MonitorWorkArea small{800, 600, 1};
  const MonitorWorkArea other{1000, 700, 1};
  EXPECT_EQ(fit_main_window(small, other), (LogicalSize{800, 600}));
  EXPECT_EQ(fit_main_window(std::nullopt, other), (LogicalSize{1000, 700}));
  EXPECT_EQ(fit_main_window(std::nullopt, std::nullopt), (LogicalSize{1440, 760}));
}

TEST(WindowFitTest, NeverAnswersANanSize) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const LogicalSize fitted = fit_main_window(MonitorWorkArea{nan, nan, 1}, std::nullopt);
  EXPECT_FALSE(std::isnan(fitted.width));
  EXPECT_FALSE(std::isnan(fitted.height));
}

}  // namespace
}  // namespace qiro::lib

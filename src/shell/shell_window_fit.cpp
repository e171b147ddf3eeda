#include "shell_window_fit.h"

#include <cmath>

namespace qiro::lib {

namespace {

// Also maps NaN to the lower bound, so a broken monitor report never becomes a NaN size.
double clamp_dimension(double value, double lowest, double largest) {
  if (!(value >= lowest)) return lowest;
  return value > largest ? largest : value;
}

}  // namespace

LogicalSize fit_main_window(const std::optional<MonitorWorkArea>& current_monitor,
                            const std::optional<MonitorWorkArea>& primary_monitor) {
  const std::optional<MonitorWorkArea>& monitor = current_monitor ? current_monitor : primary_monitor;
  if (!monitor) return kMainWindowLargestSize;
  // fmax also takes a NaN scale as the lowest one.
  const double scale = std::fmax(monitor->scale_factor, kLowestScaleFactor);
  return {clamp_dimension(monitor->width / scale, kMainWindowSmallestSize.width, kMainWindowLargestSize.width),
          clamp_dimension(monitor->height / scale, kMainWindowSmallestSize.height, kMainWindowLargestSize.height)};
}

}  // namespace qiro::lib

#pragma once
// The main window's first size: its configured size, shrunk to the work area of its monitor.

#include <optional>

namespace qiro::lib {

struct LogicalSize {
  double width = 0;
  double height = 0;

  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

// A monitor's work area (the monitor less panels and docks) in physical pixels, and its scale.
// GTK 3 reports work areas in logical pixels: multiply them by the scale factor first.
struct MonitorWorkArea {
  double width = 0;
  double height = 0;
  double scale_factor = 1;
};

inline constexpr LogicalSize kMainWindowLargestSize{1440, 760};  // the configured size of `main`
inline constexpr LogicalSize kMainWindowSmallestSize{1, 1};
inline constexpr double kLowestScaleFactor = 0.01;

// The work area of the window's monitor, else of the primary monitor, divided by the larger of
// its scale factor and 0.01 and clamped to 1…1440 × 1…760 logical pixels, not rounded. With
// no monitor known: 1440 × 760.
[[nodiscard]] LogicalSize fit_main_window(const std::optional<MonitorWorkArea>& current_monitor,
                                          const std::optional<MonitorWorkArea>& primary_monitor);

}  // namespace qiro::lib

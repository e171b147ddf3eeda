// The real toast page in the real shell, driven by the service window through the application's
// own renderer: its window sits where the placement arithmetic puts it, at scale 1 and 2, and
// its card reaches the screen. The virtual display has no compositor, so the window is the
// cards' own size, and what lies around it shows through instead of a black box.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <string>

#include "base_test_paths.h"
#include "desktop_harness.h"

namespace qiro::desktop_test {
namespace {

// The virtual display's size in physical pixels; with no window manager the work area is all of it.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
constexpr double kToastWidth = 392;
constexpr double kStackMargin = 14;

struct Geometry {
  int x = -1, y = -1, width = -1, height = -1;
  bool operator==(const Geometry&) const = default;
};

void PrintTo(const Geometry& g, std::ostream* out) { *out << g.width << "x" << g.height << "+" << g.x << "+" << g.y; }

Geometry geometry_of(const Session& session, const std::string& window) {
  const std::string info = session.x({"xwininfo", "-id", window});
  auto number = [&](const char* label) {
    std::smatch m;
    return std::regex_search(info, m, std::regex(std::string(label) + ":\\s+(-?[0-9]+)")) ? std::stoi(m[1]) : -1;
  };
  return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
}

// The toast window is the one of the application's title that refuses input focus.
std::string toast_window(const Session& session) {
  for (const auto& id : session.windows_named("QiroDesk")) {
    if (session.x({"xprop", "-id", id, "WM_HINTS"}).find("accepts input or input focus: False") != std::string::npos) return id;
  }
  return "";
}

class DesktopToastWindow : public ::testing::TestWithParam<int> {};

TEST_P(DesktopToastWindow, ShowsTheCardWhereThePlacementArithmeticPutsIt) {
  const int scale = GetParam();
  Session session(/*window_manager=*/false);
  session.set_client_variable("GDK_SCALE", std::to_string(scale));
  // The pointer waits where the card will appear, so the card stays while a busy machine is slow
  // to fit its window, as it does for a person pointing at it.
  session.x({"xdotool", "mousemove", "1100", "750"});
  Process client({QIRO_TOAST_PROBE_EXECUTABLE}, session.client_environment(), session.root() / "client.log");

  ASSERT_TRUE(session.wait_for("notification-service", "toast-message",
                               [](const Report& r) { return r.data.value("type", "") == "ready"; }, 45s))
      << session.log();
  ASSERT_TRUE(session.wait_for("qiro-toast", "toast-stack", [](const Report& r) { return r.data["height"].is_number() && r.data["height"].get<double>() > 0; }))
      << session.log();

  // The page refits at every change of its stack (fonts, the card's entrance): the window
  // settles where the arithmetic puts the newest height.
  const int width = static_cast<int>(std::lround((kToastWidth - 2 * kStackMargin) * scale));
  double height = 0;
  std::string window;
  Geometry seen, expected;
  EXPECT_TRUE(eventually([&] {
    const auto stacks = session.reports_of("qiro-toast", "toast-stack");
    if (stacks.empty() || !stacks.back().data["height"].is_number()) return false;
    EXPECT_EQ(stacks.back().data["devicePixelRatio"], scale);
    height = stacks.back().data["height"].get<double>();
    const int window_height = static_cast<int>(std::ceil(height * scale));
    const int inset = static_cast<int>(std::lround(kStackMargin * scale));
    expected = {kScreenWidth - inset - width, kScreenHeight - inset - window_height, width, window_height};
    window = toast_window(session);
    if (window.empty() || !session.is_viewable(window)) return false;
    seen = geometry_of(session, window);
    return seen == expected;
  })) << ::testing::PrintToString(seen) << " is not " << ::testing::PrintToString(expected) << " for a stack of " << height;
  EXPECT_GT(height, 40) << "one card is taller than that";
  ASSERT_FALSE(window.empty());

  // The card's own background inside its padding, drawn a moment after the window took its place.
  const int card_y = seen.y + static_cast<int>((height / 2) * scale);
  std::array<int, 3> card{};
  EXPECT_TRUE(eventually([&] {
    card = screen_pixel(session, seen.x + 4 * scale, card_y);
    return std::ranges::all_of(card, [](int c) { return c > 200; });
  })) << "card " << ::testing::PrintToString(card);
  // Around the cards, where a transparent window would have been drawn black: the display's
  // own root pattern, light pixels among dark ones.
  const std::array<std::array<int, 2>, 3> around{{{seen.x - 6 * scale, card_y}, {seen.x + seen.width / 2, seen.y - 6 * scale},
                                                  {seen.x + seen.width + 6 * scale, card_y}}};
  for (const auto& [x, y] : around) {
    bool light = false;
    for (int dx = 0; dx < 3 && !light; ++dx) {
      for (int dy = 0; dy < 3 && !light; ++dy) {
        const auto pixel = screen_pixel(session, x + dx, y + dy);
        light = std::ranges::all_of(pixel, [](int c) { return c > 200; });
      }
    }
    EXPECT_TRUE(light) << "only black around the cards at " << x << "," << y;
  }
  if (std::getenv("QIRO_KEEP_TEST_SESSION") != nullptr)
    session.x({"import", "-window", "root", (session.root() / ("toast-scale-" + std::to_string(scale) + ".png")).string()});
}

INSTANTIATE_TEST_SUITE_P(AtScale, DesktopToastWindow, ::testing::Values(1, 2));

}  // namespace
}  // namespace qiro::desktop_test

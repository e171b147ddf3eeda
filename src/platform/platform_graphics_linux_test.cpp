/*
 * Checks as tables of plain values the rule that picks software drawing and the reading of the two
 * Mesa variables, so no display or GPU is needed.
 */
#include "platform_graphics_linux.h"

#include <gtest/gtest.h>

namespace qiro::platform {
namespace {

struct Case {
  const char* name;
  GraphicsFacts facts;
  bool software;
};

TEST(SoftwareGlOnly, DecidesFromTheDisplayAndTheEnvironment) {
  // The braces fill GraphicsFacts in field order: display, direct_rendering, render_node,
  // software_requested. The first row has a render node but no direct rendering, and on X11 that
  // still counts as software.
  const Case cases[] = {
      {"a virtual X server (no direct rendering)", {DisplayKind::X11, false, true, false}, true},
      {"X with DRI but no render node", {DisplayKind::X11, true, false, false}, true},
      {"X on a GPU", {DisplayKind::X11, true, true, false}, false},
      {"X on a GPU, software asked for", {DisplayKind::X11, true, true, true}, true},
      {"Wayland with a render node", {DisplayKind::Wayland, false, true, false}, false},
      {"Wayland without one", {DisplayKind::Wayland, false, false, false}, true},
      {"an unknown display keeps the engine's choice", {DisplayKind::Other, false, false, false}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(software_gl_only(c.facts), c.software) << c.name;
}

TEST(SoftwareGlOnly, ReadsTheMesaVariables) {
  EXPECT_FALSE(software_rendering_requested(nullptr, nullptr));
  // A variable that is set does not yet ask for software: "0" counts as no.
  EXPECT_FALSE(software_rendering_requested("0", nullptr));
  EXPECT_FALSE(software_rendering_requested("", "iris"));
  EXPECT_TRUE(software_rendering_requested("1", nullptr));
  EXPECT_TRUE(software_rendering_requested(nullptr, "llvmpipe"));
  EXPECT_TRUE(software_rendering_requested(nullptr, "softpipe"));
}

}  // namespace
}  // namespace qiro::platform

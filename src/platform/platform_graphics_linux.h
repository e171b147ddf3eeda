#pragma once
// Whether the display offers only software GL. There WebKit's accelerated compositing draws
// every frame on the CPU through the GL emulation: it costs more memory than the page itself
// and delays every frame, so the views draw without it. With a hardware GL it stays on.

#include <string_view>

namespace qiro::platform {

enum class DisplayKind { X11, Wayland, Other };

struct GraphicsFacts {
  DisplayKind display = DisplayKind::Other;
  // X11: the server offers direct rendering (DRI3 or DRI2), which only a GPU driver provides.
  bool direct_rendering = false;
  // A GPU render node (/dev/dri/renderD*) is present.
  bool render_node = false;
  // LIBGL_ALWAYS_SOFTWARE, or GALLIUM_DRIVER naming a software rasteriser.
  bool software_requested = false;
};

[[nodiscard]] bool software_gl_only(const GraphicsFacts& facts);

// The facts of the open GDK display and the environment. After gtk_init.
[[nodiscard]] GraphicsFacts probe_graphics();

// Before the first web view: with only software GL, the views draw without accelerated
// compositing (unless WEBKIT_DISABLE_COMPOSITING_MODE is already set, which wins). Answers
// whether it was switched off here.
bool disable_compositing_without_hardware_gl();

// Read from the environment for probe_graphics; exposed for its tests.
[[nodiscard]] bool software_rendering_requested(const char* always_software, const char* gallium_driver);

}  // namespace qiro::platform

/*
 * Decides whether WebKit should run without accelerated compositing because only software OpenGL
 * is available. probe_graphics() gathers facts from the environment, /dev/dri and the open
 * display, software_gl_only() judges them, and disable_compositing_without_hardware_gl() acts on
 * the verdict. The last must run once GDK has its display and before the first web view.
 */
#include "platform_graphics_linux.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace qiro::platform {

// An explicit request for software wins over everything probed. On X11 both direct rendering and a
// render node are needed, so having just one still gives true; Wayland looks at the node alone.
bool software_gl_only(const GraphicsFacts& facts) {
  if (facts.software_requested) return true;
  switch (facts.display) {
    case DisplayKind::X11: return !facts.direct_rendering || !facts.render_node;
    case DisplayKind::Wayland: return !facts.render_node;
    case DisplayKind::Other: return false;  // nothing known: keep the engine's own choice
  }
  return false;
}

bool software_rendering_requested(const char* always_software, const char* gallium_driver) {
  // Unset, empty and "0" do not count as a request; "1" does.
  if (always_software != nullptr && *always_software != '\0' && std::string_view(always_software) != "0") return true;
  if (gallium_driver == nullptr) return false;
  const std::string_view driver(gallium_driver);
  return driver == "llvmpipe" || driver == "softpipe" || driver == "swrast";
}

namespace {

bool has_render_node() {
  std::error_code error;
  // A missing /dev/dri sets the error code and ends the loop without throwing, giving false.
  // "renderD128" matches the prefix, "card0" does not.
  for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

}  // namespace

GraphicsFacts probe_graphics() {
  GraphicsFacts facts;
  facts.software_requested = software_rendering_requested(std::getenv("LIBGL_ALWAYS_SOFTWARE"), std::getenv("GALLIUM_DRIVER"));
  facts.render_node = has_render_node();
  GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
  if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
    facts.display = DisplayKind::X11;
    Display* x = gdk_x11_display_get_xdisplay(display);
    int opcode = 0, event = 0, error = 0;
    // Either extension is enough; DRI2 is asked for only when DRI3 is absent.
    facts.direct_rendering = XQueryExtension(x, "DRI3", &opcode, &event, &error) ||
                             XQueryExtension(x, "DRI2", &opcode, &event, &error);
  }
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (display != nullptr && GDK_IS_WAYLAND_DISPLAY(display)) facts.display = DisplayKind::Wayland;
#endif
  return facts;
}

bool disable_compositing_without_hardware_gl() {
  // A value already in the environment is kept, whatever it is. True is returned only when this
  // call set the variable.
  if (std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE") != nullptr) return false;
  if (!software_gl_only(probe_graphics())) return false;
  // Read by WebKit when the first view is made; no other thread reads the environment yet.
  return ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0) == 0;
}

}  // namespace qiro::platform

/*
 * Presents the window icon linked into the executable as a span between its start and end symbols,
 * without copying it.
 */
#include "config_context.h"

extern "C" const unsigned char qiro_default_window_icon[];
extern "C" const unsigned char qiro_default_window_icon_end[];

namespace qiro::config {

std::span<const unsigned char> default_window_icon_png() {
  return {qiro_default_window_icon, qiro_default_window_icon_end};
}

}  // namespace qiro::config

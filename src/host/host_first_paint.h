#pragma once
// The host pages' first contentful paint, reported to the host so that work which need not
// be in the first page's way (the hidden service window's web process) can wait for it.

#include <string_view>

namespace qiro::lib {

// The call the page script makes; the host answers it itself with null.
inline constexpr std::string_view kFirstPaintCommand = "host_first_paint";

// Injected after the bridge into every host page: one call, at the first contentful paint.
extern const std::string_view kFirstPaintScript;

}  // namespace qiro::lib

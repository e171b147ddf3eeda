#pragma once
// Where a page may go. The host's own origin is allowed; every other address is refused, and
// one in the opener's scope is handed to the system opener instead (when the window may use
// the opener).

#include <string_view>

#include "config_permissions.h"

namespace qiro::lib {

enum class NavigationDecision {
  Allow,
  Refuse,
  RefuseAndOpen,  // refused here, opened by the system's handler
};

// Also allowed: about:blank and about:srcdoc (frames that inherit the page's origin) and
// blob: addresses of the host's origin.
[[nodiscard]] NavigationDecision decide_navigation(const config::ResolvedPermissions& permissions,
                                                   std::string_view window_label, std::string_view uri);

}  // namespace qiro::lib

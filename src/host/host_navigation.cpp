/*
 * Tests an address against the host's own origin first and consults the opener's permissions only
 * when that fails, so a host page loads whatever the window's grants are.
 */
#include "host_navigation.h"

#include <string>

#include "host_page_server.h"

namespace qiro::lib {

NavigationDecision decide_navigation(const config::ResolvedPermissions& permissions, std::string_view window_label,
                                     std::string_view uri) {
  if (is_host_address(uri) || uri == "about:blank" || uri == "about:srcdoc") return NavigationDecision::Allow;
  constexpr std::string_view kBlob = "blob:";
  // With the prefix cut off, the inner address faces the same origin test.
  if (uri.substr(0, kBlob.size()) == kBlob && is_host_address(uri.substr(kBlob.size()))) {
    return NavigationDecision::Allow;
  }
  const auto opener = config::decide_framework_command(permissions, "plugin:opener|open_url", window_label, uri);
  return opener == config::CommandDecision::Allowed ? NavigationDecision::RefuseAndOpen : NavigationDecision::Refuse;
}

}  // namespace qiro::lib

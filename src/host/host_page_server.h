#pragma once
// Serves the embedded web application under the host's own origin, qiro://localhost/. Every
// page gets the configuration's content security policy, extended for that page:
//
//   script-src  + every script hash of the table, + the page's inline-script hashes,
//               + 'nonce-<n>' when the page carries __QIRO_SCRIPT_NONCE__
//   style-src   + 'nonce-<n>' when the page carries __QIRO_STYLE_NONCE__
//
// Scripts get the policy with every script hash, so that a worker started from a page runs
// under it too. <n> is fresh for every response and replaces every placeholder in the page. A directive
// that already allows 'unsafe-inline' does not get the nonce: a nonce there would switch
// 'unsafe-inline' off and block the page's other inline styles, while the placeholder's
// element runs either way. A directive missing from the policy starts from default-src.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config_assets.h"
#include "platform_window_system.h"

namespace qiro::lib {

inline constexpr std::string_view kHostScheme = "qiro";
inline constexpr std::string_view kHostOrigin = "qiro://localhost";
inline constexpr std::string_view kScriptNoncePlaceholder = "__QIRO_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__QIRO_STYLE_NONCE__";

// True for an address of the host's own origin: "qiro://localhost" followed by nothing, "/",
// "?" or "#" (no port, no user, no other host).
[[nodiscard]] bool is_host_address(std::string_view uri);
// The asset path of a host address: query and fragment dropped, percent escapes decoded,
// "/" and a route of the main window (a last segment without an extension, "/panel/chat")
// meaning "/index.html". nullopt for another origin or a broken escape.
[[nodiscard]] std::optional<std::string> host_asset_path(std::string_view uri);
// The host address of a page path such as "notification.html" or "/call-mini.html?x=1";
// host addresses pass unchanged. nullopt for anything with its own scheme or host.
[[nodiscard]] std::optional<std::string> host_page_address(std::string_view page);

struct PolicyAdditions {
  std::span<const std::string> script_sources;  // hash sources, e.g. "'sha256-…'"
  std::optional<std::string_view> script_nonce;
  std::optional<std::string_view> style_nonce;
};
[[nodiscard]] std::string extend_content_security_policy(std::string_view policy, const PolicyAdditions& additions);

// 16 random bytes from the system, in base64; nullopt when the random source fails.
[[nodiscard]] std::optional<std::string> fresh_nonce();

class PageServer {
 public:
  using NonceSource = std::function<std::optional<std::string>()>;

  // The assets outlive the server.
  PageServer(const config::EmbeddedAssets& assets, std::string policy, NonceSource nonces = fresh_nonce);

  // 404 for a path that is not in the table or another origin; 500 for a damaged stream or
  // when no nonce can be made.
  [[nodiscard]] platform::PageResponse serve(std::string_view uri) const;

 private:
  const config::EmbeddedAssets& assets_;
  std::string policy_;
  std::string script_policy_;  // scripts' own: the policy with every script hash
  NonceSource nonces_;
};

}  // namespace qiro::lib

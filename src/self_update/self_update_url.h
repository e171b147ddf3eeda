#pragma once
// Absolute URLs by the WHATWG URL rules, as far as the updater needs them: the scheme, the
// host (domain, IPv4 or IPv6), the port and the serialised form handed to the HTTP client.
// Relative references are refused (there is never a base). Domains must be ASCII.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base_result.h"

namespace qiro::self_update {

struct AbsoluteUrl {
  std::string scheme;  // lower case, without ":"
  std::string host;    // serialised; empty for a URL without one
  std::optional<std::uint16_t> port;  // nullopt: none or the scheme's default
  std::string href;    // the whole serialised URL
};

enum class UrlErrorKind { Invalid };

// Fails with the parser's reason ("relative URL without a base", "invalid port number", ...).
[[nodiscard]] base::Result<AbsoluteUrl, UrlErrorKind> parse_absolute_url(std::string_view text);

}  // namespace qiro::self_update

#pragma once
// A small URL parser following the WHATWG URL Standard (basic URL parser without a base URL),
// for the schemes the shell judges: http, https, ws, wss and ftp. The result is what a browser's
// URL object would hold for the same text.
//
// Outside this subset the parser answers Unsupported instead of guessing: the file scheme,
// non-special schemes (opaque hosts and paths), and hosts that are not ASCII once
// percent-decoded (they would need the Unicode IDNA mapping tables). Labels already in
// punycode form ("xn--…") are accepted when the punycode is well formed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base_result.h"

namespace qiro::base {

struct Url {
  std::string scheme;    // lower case, without the ":"
  std::string username;  // percent-encoded, may be empty
  std::string password;  // percent-encoded, may be empty
  // Serialised: a lower-case domain, a dotted IPv4 address, or an IPv6 address in brackets.
  // Never empty for the supported schemes.
  std::string host;
  std::optional<std::uint16_t> port;  // nullopt when absent or the scheme's default
  std::string path;                   // serialised, always starting with "/"
  std::optional<std::string> query;     // without the "?"; present but empty for a bare "?"
  std::optional<std::string> fragment;  // without the "#"; present but empty for a bare "#"

  // The serialisation (a browser's `href`).
  [[nodiscard]] std::string href() const;
};

enum class UrlError {
  Invalid,      // not a URL by the standard
  Unsupported,  // possibly a URL, but outside the subset described above
};

// The error's text is a short reason in the standard's terms, fit to follow "…: " in a reply:
// "relative URL without a base", "empty host", "invalid port number", "invalid domain
// character", "invalid IPv4 address", "invalid IPv6 address", "invalid punycode label"; for
// Unsupported, "scheme outside the supported set" or "international domain names are not
// supported".
[[nodiscard]] Result<Url, UrlError> parse_url(std::string_view input);

// The scheme the input starts with, lower case and without the ":", read as parse_url reads it
// (surrounding spaces and controls, tabs and line breaks ignored); also a scheme outside the
// subset. nullopt when the input starts with none.
[[nodiscard]] std::optional<std::string> url_scheme(std::string_view input);

}  // namespace qiro::base

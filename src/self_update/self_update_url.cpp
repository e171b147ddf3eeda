/*
 * Parses an absolute URL and writes it back in a normal form, much along the lines of the WHATWG
 * URL Standard. parse_absolute_url strips stray white space, then takes off the scheme, the
 * fragment, the query and the authority, which leaves the path. parse_host tells bracketed IPv6,
 * opaque and domain hosts apart, and sends a domain that ends in a number to parse_ipv4. Whether
 * the scheme is special is settled early and steers how slashes, hosts, queries and empty paths
 * are treated. The parts are joined into href at the end, and failures come back as Invalid
 * errors.
 */
#include "self_update_url.h"

#include <array>
#include <charconv>
#include <vector>

namespace qiro::self_update {
namespace {

using UrlError = base::Error<UrlErrorKind>;
using UrlResult = base::Result<AbsoluteUrl, UrlErrorKind>;

UrlError invalid(std::string text) { return {UrlErrorKind::Invalid, std::move(text)}; }

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
int hex_value(char c) { return is_digit(c) ? c - '0' : lower(c) - 'a' + 10; }

// A scheme listed here is also special to is_special, and so gets the special handling of slashes,
// hosts and paths. "file" is special without a default port, which is why is_special names it
// separately.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_special(std::string_view scheme) { return default_port(scheme) || scheme == "file"; }

// The percent-encode sets; all of them encode controls and bytes above ASCII.
enum class EncodeSet { Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// '%' is in none of the sets, so escapes already in the text stay as they are: "%20" does not
// become "%2520".
bool in_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c >= 0x7f) return true;
  auto one_of = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
  switch (set) {
    case EncodeSet::Control:
      return false;
    case EncodeSet::Fragment:
      return one_of(" \"<>`");
    case EncodeSet::Query:
      return one_of(" \"#<>");
    case EncodeSet::SpecialQuery:
      return one_of(" \"#<>'");
    case EncodeSet::Path:
      return one_of(" \"#<>?`{}");
    case EncodeSet::Userinfo:
      return one_of(" \"#<>?^`{}/:;=@[\\]|");
  }
  return false;
}

void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    // Where char is signed, a byte above ASCII would be negative and index kHex out of range. The
    // byte 0xC3 gives "%C3".
    auto c = static_cast<unsigned char>(ch);
    if (in_set(c, set)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
}

// A '%' without two hexadecimal digits after it is copied as it stands. There is one pass only:
// "%2541" becomes "%41", not "A".
std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// ---- hosts ----

std::optional<std::string> parse_ipv6(std::string_view input) {
  // Pieces are filled from the left. compress holds the index of the first piece after a "::", and
  // those pieces move to the right end once their number is known. For "::1", compress is 1 and
  // address[1] holds 1 until the move.
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  std::optional<int> compress;
  std::size_t i = 0;
  // Gives NUL past the end, which is no digit, colon or dot, so the scans below stop there without
  // bounds checks of their own.
  auto at = [&](std::size_t k) { return k < input.size() ? input[k] : '\0'; };
  if (at(i) == ':') {
    if (at(i + 1) != ':') return std::nullopt;
    i += 2;
    compress = ++piece;
  }
  while (i < input.size()) {
    // Text left after eight pieces makes the address too long; stopping here also keeps the writes
    // to address in range.
    if (piece == 8) return std::nullopt;
    if (at(i) == ':') {
      // A colon here directly follows another one. A second "::" is refused because the lengths of
      // the two gaps could not be told.
      if (compress) return std::nullopt;
      ++i;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && is_hex(at(i))) {
      value = value * 16 + static_cast<unsigned>(hex_value(at(i)));
      ++i;
      ++length;
    }
    if (at(i) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      // The digits just taken as hexadecimal are read again as decimal. The IPv4 part fills two
      // pieces, so it can start at piece 6 at the latest.
      i -= static_cast<std::size_t>(length);
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (i < input.size()) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(i) == '.' && numbers_seen < 4)
            ++i;
          else
            return std::nullopt;
        }
        if (!is_digit(at(i))) return std::nullopt;
        while (is_digit(at(i))) {
          unsigned number = static_cast<unsigned>(at(i) - '0');
          if (!ipv4_piece)
            ipv4_piece = number;
          else if (*ipv4_piece == 0)
            return std::nullopt;
          else
            ipv4_piece = *ipv4_piece * 10 + number;
          if (*ipv4_piece > 255) return std::nullopt;
          ++i;
        }
        // Two numbers share a piece: 1 and then 2 give 1 * 0x100 + 2 = 0x102.
        address[static_cast<std::size_t>(piece)] =
            static_cast<std::uint16_t>(address[static_cast<std::size_t>(piece)] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(i) == ':') {
      ++i;
      if (i >= input.size()) return std::nullopt;
    } else if (i < input.size()) {
      return std::nullopt;
    }
    address[static_cast<std::size_t>(piece++)] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    int swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[static_cast<std::size_t>(piece)], address[static_cast<std::size_t>(*compress + swaps - 1)]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }

  // Serialise: the first longest run of two or more zero pieces becomes "::".
  int best_start = -1, best_length = 1;
  for (int start = 0; start < 8;) {
    int end = start;
    while (end < 8 && address[static_cast<std::size_t>(end)] == 0) ++end;
    // Strictly longer, so the first of two equal runs wins; starting from a length of 1, a lone
    // zero piece is never shortened.
    if (end - start > best_length) {
      best_start = start;
      best_length = end - start;
    }
    start = end == start ? start + 1 : end;
  }
  std::string out = "[";
  for (int k = 0; k < 8; ++k) {
    if (k == best_start) {
      // After an earlier piece one colon is already written, so one more completes the "::". At
      // the start both are needed, as in "[::1]".
      out += k == 0 ? "::" : ":";
      k += best_length - 1;
      continue;
    }
    char buffer[8];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, address[static_cast<std::size_t>(k)], 16);
    out.append(buffer, end);
    if (k != 7) out += ':';
  }
  return out + "]";
}

// One part of an IPv4 address: decimal, 0x hexadecimal or 0 octal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  // An empty part, as in "1..2", is no number, but a bare "0x" counts as 0. "0x10" is 16, "010" is
  // 8, and "08" fails because 8 is not an octal digit.
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = is_hex(c) ? hex_value(c) : 99;
    if (digit >= radix) return std::nullopt;
    // The cap on the next line keeps this product within 64 bits however long the part is, and
    // still lies above 2^32, the largest limit in parse_ipv4.
    value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    if (value > 0xffffffffull * 256) value = 0xffffffffull * 256;  // already out of range
  }
  return value;
}

// Gives at least one part even for an empty host, so callers may use back() unchecked. "a." gives
// "a" and an empty part.
std::vector<std::string_view> split_at_dots(std::string_view host) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    auto dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// One trailing dot is ignored, so "1.2.3.4." counts. "foo.0x1" counts as well, and parse_ipv4 then
// refuses it because "foo" is no number.
bool ends_in_a_number(std::string_view host) {
  std::vector<std::string_view> labels = split_at_dots(host);
  if (labels.back().empty()) {
    if (labels.size() == 1) return false;
    labels.pop_back();
  }
  std::string_view last = labels.back();
  if (!last.empty()) {
    bool digits = true;
    for (char c : last) digits = digits && is_digit(c);
    if (digits) return true;
  }
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    for (char c : last.substr(2))
      if (!is_hex(c)) return false;
    return true;
  }
  return false;
}

base::Result<std::string, UrlErrorKind> parse_ipv4(std::string_view host) {
  std::vector<std::string_view> parts = split_at_dots(host);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return invalid("invalid IPv4 address");
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return invalid("invalid IPv4 address");
    numbers.push_back(*number);
  }
  for (std::size_t k = 0; k + 1 < numbers.size(); ++k)
    if (numbers[k] > 255) return invalid("invalid IPv4 address");
  // The last of n parts has 5 - n bytes: it must be below 2^32 for one part, 2^24 for two and 256
  // for four.
  std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return invalid("invalid IPv4 address");
  std::uint64_t address = numbers.back();
  for (std::size_t k = 0; k + 1 < numbers.size(); ++k) address += numbers[k] << (8 * (3 - k));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 255);
    if (shift) out += '.';
  }
  return out;
}

bool is_forbidden_host_char(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == '/' || c == ':' ||
         c == '<' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|';
}

bool is_forbidden_domain_char(unsigned char c) {
  return is_forbidden_host_char(c) || c < 0x20 || c == '%' || c == 0x7f;
}

base::Result<std::string, UrlErrorKind> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']') return invalid("invalid IPv6 address");
    // The first and last characters differ, so there are at least two and size() - 2 cannot wrap.
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return invalid("invalid IPv6 address");
    return *address;
  }
  if (!special) {
    // An opaque host: kept as written, with unsafe characters encoded.
    for (char c : input)
      if (is_forbidden_host_char(static_cast<unsigned char>(c))) return invalid("invalid host character");
    std::string out;
    append_encoded(out, input, EncodeSet::Control);
    return out;
  }
  // Decoded before the checks, so that they see the characters an escape stands for: "a%2Fb"
  // becomes "a/b" and is refused, while "%65xample.com" becomes "example.com".
  std::string domain = percent_decode(input);
  for (char& c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) return invalid("international domain names are not supported");
    c = lower(c);
  }
  if (domain.empty()) return invalid("empty host");
  for (char c : domain)
    if (is_forbidden_domain_char(static_cast<unsigned char>(c))) return invalid("invalid domain character");
  if (ends_in_a_number(domain)) return parse_ipv4(domain);
  return domain;
}

// ---- paths ----

bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }

bool is_double_dot(std::string_view s) {
  std::string lowered;
  for (char c : s) lowered += lower(c);
  return lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
}

// Resolves dot segments while splitting, so "/a/b/../c" becomes "/a/c". The last segment adds an
// entry in each branch, so the result is never empty: an empty input gives "/".
std::string serialise_path(std::string_view input, bool special) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  if (!input.empty() && (input[0] == '/' || (special && input[0] == '\\'))) start = 1;
  for (;;) {
    std::size_t end = start;
    while (end < input.size() && input[end] != '/' && !(special && input[end] == '\\')) ++end;
    std::string_view segment = input.substr(start, end - start);
    bool last = end >= input.size();
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      // A dot segment at the end leaves a closing slash: "/a/b/.." gives "/a/".
      if (last) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      std::string encoded;
      append_encoded(encoded, segment, EncodeSet::Path);
      segments.push_back(std::move(encoded));
    }
    if (last) break;
    start = end + 1;
  }
  std::string out;
  for (const auto& s : segments) out += "/" + s;
  return out;
}

}  // namespace

UrlResult parse_absolute_url(std::string_view text) {
  // Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string input;
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') input += c;

  // Scheme.
  std::size_t colon = 0;
  if (input.empty() || !is_alpha(input[0])) return invalid("relative URL without a base");
  while (colon < input.size() &&
         (is_alpha(input[colon]) || is_digit(input[colon]) || input[colon] == '+' || input[colon] == '-' ||
          input[colon] == '.'))
    ++colon;
  if (colon >= input.size() || input[colon] != ':') return invalid("relative URL without a base");
  AbsoluteUrl url;
  for (char c : std::string_view(input).substr(0, colon)) url.scheme += lower(c);
  bool special = is_special(url.scheme);
  std::string_view rest = std::string_view(input).substr(colon + 1);

  // Fragment and query come off the end first; what is left is authority and path.
  std::optional<std::string_view> fragment, query;
  // The '#' is looked for first because a '?' after it belongs to the fragment: "#a?b" has no
  // query.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (auto question = rest.find('?'); question != std::string_view::npos) {
    query = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }

  auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };
  std::string authority_text;
  bool has_authority = false;
  std::string_view path = rest;
  if (url.scheme == "file") {
    if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
      has_authority = true;
      rest.remove_prefix(2);
      std::size_t end = 0;
      while (end < rest.size() && !is_slash(rest[end])) ++end;
      auto host = parse_host(rest.substr(0, end), true);
      if (!host.ok() && rest.substr(0, end).empty()) host = std::string{};
      if (!host.ok()) return host.error();
      url.host = host.value() == "localhost" ? "" : host.value();
      path = rest.substr(end);
    }
  } else if (special) {
    // Any number of slashes or backslashes may follow the scheme of a special URL.
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    has_authority = true;
  } else if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    rest.remove_prefix(2);
    has_authority = true;
  }

  std::string userinfo;
  if (has_authority && url.scheme != "file") {
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end])) ++end;
    std::string_view authority = rest.substr(0, end);
    path = rest.substr(end);
    // The last '@' ends the credentials, and earlier ones are encoded as part of them: "a@b@host"
    // gives "a%40b@host".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view credentials = authority.substr(0, at);
      authority = authority.substr(at + 1);
      auto split = credentials.find(':');
      append_encoded(userinfo, credentials.substr(0, split), EncodeSet::Userinfo);
      std::string password;
      if (split != std::string_view::npos) append_encoded(password, credentials.substr(split + 1), EncodeSet::Userinfo);
      // An empty password loses its colon too: "u:@host" is written as "u@host".
      if (!password.empty()) userinfo += ":" + password;
      if (authority.empty()) return invalid("empty host");
    }
    // The port starts at the last colon outside brackets.
    std::size_t port_colon = std::string_view::npos;
    bool in_brackets = false;
    for (std::size_t k = 0; k < authority.size(); ++k) {
      if (authority[k] == '[') in_brackets = true;
      if (authority[k] == ']') in_brackets = false;
      if (authority[k] == ':' && !in_brackets) {
        port_colon = k;
        break;
      }
    }
    std::string_view host_text = authority.substr(0, port_colon);
    if (host_text.empty()) {
      if (special) return invalid("empty host");
      if (port_colon != std::string_view::npos || !userinfo.empty()) return invalid("empty host");
    } else {
      auto host = parse_host(host_text, special);
      if (!host.ok()) return host.error();
      url.host = host.value();
    }
    if (port_colon != std::string_view::npos) {
      std::string_view port_text = authority.substr(port_colon + 1);
      std::uint32_t port = 0;
      for (char c : port_text) {
        if (!is_digit(c)) return invalid("invalid port number");
        port = port * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, so port cannot overflow however many digits follow.
        if (port > 65535) return invalid("invalid port number");
      }
      if (!port_text.empty() && default_port(url.scheme) != port) url.port = static_cast<std::uint16_t>(port);
    }
  }

  std::string& href = url.href;
  href = url.scheme + ":";
  if (has_authority) {
    href += "//";
    if (!userinfo.empty()) href += userinfo + "@";
    href += url.host;
    if (url.port) href += ":" + std::to_string(*url.port);
  }
  if (special || (has_authority && !path.empty()) || (!has_authority && path.starts_with('/'))) {
    href += serialise_path(path, special);
  } else if (!has_authority) {
    // An opaque path ("mailto:x").
    append_encoded(href, path, EncodeSet::Control);
  }
  if (query) {
    href += "?";
    append_encoded(href, *query, special ? EncodeSet::SpecialQuery : EncodeSet::Query);
  }
  if (fragment) {
    href += "#";
    append_encoded(href, *fragment, EncodeSet::Fragment);
  }
  return url;
}

}  // namespace qiro::self_update

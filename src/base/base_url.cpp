/*
 * Parses absolute ftp, http, https, ws and wss URLs into normalized parts, following the state
 * machine of the URL Standard without a base URL. parse_url cleans the input, takes the scheme and
 * then walks the bytes through the states; the host text goes to parse_host, which yields an IPv6
 * address, an IPv4 address or a lower-case ASCII domain. The states share one buffer, and each
 * leaves it empty for the next. Parts are stored already encoded, so href() just joins them.
 */
#include "base_url.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qiro::base {

namespace {

// Lies outside the byte range 0 to 255, so the end of input passes through the same int checks as
// a byte and matches none of them.
constexpr int kEof = -1;

struct DefaultPort {
  std::string_view scheme;
  std::uint16_t port;
};
constexpr std::array<DefaultPort, 5> kSpecialSchemes{{
    {"ftp", 21}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}}};

// Also serves as the test for a supported scheme: parse_url refuses a scheme that has no entry
// here.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  for (const auto& entry : kSpecialSchemes)
    if (entry.scheme == scheme) return entry.port;
  return std::nullopt;
}

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
int hex_value(int c) {
  if (is_digit(c)) return c - '0';
  return to_lower(static_cast<char>(c)) - 'a' + 10;
}

// The percent-encode sets of the standard; every byte above 0x7E is in all of them, which for
// UTF-8 input is the same as encoding each non-ASCII code point's bytes.
enum class EncodeSet { Fragment, SpecialQuery, Path, Userinfo };

// '%' is in none of the sets, so escapes already in the input pass unchanged: "%20" stays "%20"
// and does not become "%2520".
bool in_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  auto any_of = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
  switch (set) {
    case EncodeSet::Fragment:
      return any_of(" \"<>`");
    case EncodeSet::SpecialQuery:
      return any_of(" \"#<>'");
    case EncodeSet::Path:
      return any_of(" \"#<>?`{}");
    case EncodeSet::Userinfo:
      return any_of(" \"#<>?`{}/:;=@[\\]^|");
  }
  return false;
}

void append_encoded(std::string& out, unsigned char c, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (!in_set(c, set)) {
    out.push_back(static_cast<char>(c));
    return;
  }
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0xF]);
}

std::string percent_decode(std::string_view input) {
  std::string out;
  for (std::size_t i = 0; i < input.size(); ++i) {
    // An escape without two hex digits behind it stays as it is. Output is not decoded again:
    // "%2541" gives "%41", and parse_host then refuses the remaining '%'.
    if (input[i] == '%' && i + 2 < input.size() && is_hex(input[i + 1]) && is_hex(input[i + 2])) {
      out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}

// ---- IPv4 -------------------------------------------------------------------------------------

// Large enough that every number that matters compares correctly, small enough not to overflow.
constexpr std::uint64_t kNumberCap = std::uint64_t{1} << 40;

// A leading 0x means hexadecimal and another leading 0 octal: "0x1f" is 31, "010" is 8 and "08" is
// refused. A bare "0x" counts as 0.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    radix = 16;
    input.remove_prefix(2);
  } else if (input.size() >= 2 && input[0] == '0') {
    radix = 8;
    input.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : input) {
    int digit;
    if (radix == 16 && is_hex(c)) {
      digit = hex_value(c);
    } else if (is_digit(c) && c - '0' < radix) {
      digit = c - '0';
    } else {
      return std::nullopt;
    }
    // Clamping at each digit keeps the product below 2^45 however long the input is, and a clamped
    // value still exceeds the largest limit in parse_ipv4, 2^32.
    value = std::min(kNumberCap, value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit));
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = input.find('.', start);
    parts.push_back(input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

bool ends_in_a_number(std::string_view input) {
  auto parts = split_dots(input);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return is_digit(c); })) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  auto parts = split_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  // The last number fills all bytes the earlier ones leave. For "127.1" there are two numbers, so
  // the last may reach 2^24 - 1, and 1 + (127 << 24) is 127.0.0.1.
  std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift) out.push_back('.');
  }
  return out;
}

// ---- IPv6 -------------------------------------------------------------------------------------

using Ipv6 = std::array<std::uint16_t, 8>;

std::optional<Ipv6> parse_ipv6(std::string_view input) {
  Ipv6 address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  // Gives kEof past the end, so the lookahead below needs no bounds checks.
  auto at = [&](std::size_t i) -> int { return i < input.size() ? static_cast<unsigned char>(input[i]) : kEof; };

  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != kEof) {
    if (piece == 8) return std::nullopt;
    // The colon after a piece was already consumed further down, so a colon here is the second one
    // of "::". It may occur once; compress remembers the index of the piece behind it.
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && is_hex(at(p))) {
      value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hex begin a dotted IPv4 tail, so they are read again as decimal.
      // The tail fills two pieces, hence the limit of 6 on the current one.
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != kEof) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!is_digit(at(p))) return std::nullopt;
        while (is_digit(at(p))) {
          unsigned number = static_cast<unsigned>(at(p) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Two decimal numbers share a piece: 1.2 becomes 0x0102, and piece moves on after the
        // second and the fourth.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == kEof) return std::nullopt;
    } else if (at(p) != kEof) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  // Moves the pieces read after "::" to the end and leaves zeros between. In "1::2" the 2 sits at
  // index 2 with compress 2 and piece 3, so one swap takes it to index 7.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  // Starting at 1 and comparing with > gives both rules: a lone zero piece does not qualify, and a
  // later run of equal length does not replace the first.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_length = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress == i) {
      // The piece before the run has already written its own colon, so one more completes "::"; at
      // index 0 both are needed.
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    std::string piece;
    for (unsigned v = address[i]; v; v >>= 4) piece.insert(piece.begin(), kHex[v & 0xF]);
    out += piece.empty() ? "0" : piece;
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// ---- domains ----------------------------------------------------------------------------------

// RFC 3492 decoding; nullopt when the text is not well-formed punycode.
std::optional<std::u32string> punycode_decode(std::string_view input) {
  constexpr std::uint32_t kBase = 36, kTmin = 1, kTmax = 26, kSkew = 38, kDamp = 700;
  std::u32string output;
  // The last dash separates the literal ASCII characters from the encoded insertions, since the
  // literal part may hold dashes too.
  std::size_t delimiter = input.rfind('-');
  std::size_t start = 0;
  if (delimiter != std::string_view::npos) {
    for (std::size_t i = 0; i < delimiter; ++i) {
      if (static_cast<unsigned char>(input[i]) >= 0x80) return std::nullopt;
      output.push_back(static_cast<unsigned char>(input[i]));
    }
    start = delimiter + 1;
  }
  auto adapt = [&](std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTmin) * kTmax) / 2) {
      delta /= kBase - kTmin;
      k += kBase;
    }
    return k + (kBase - kTmin + 1) * delta / (delta + kSkew);
  };
  std::uint64_t n = 128, i = 0;
  std::uint32_t bias = 72;
  for (std::size_t p = start; p < input.size();) {
    std::uint64_t old_i = i, w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (p >= input.size()) return std::nullopt;
      char c = input[p++];
      std::uint32_t digit;
      // Upper case is not accepted here; parse_host lowers the domain before it decodes a label.
      if (c >= 'a' && c <= 'z') {
        digit = static_cast<std::uint32_t>(c - 'a');
      } else if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint32_t>(c - '0' + 26);
      } else {
        return std::nullopt;
      }
      i += digit * w;
      // i and w are both held to 2^31 - 1, so the next i + digit * w stays far within 64 bits and
      // the later cast of i - old_i to 32 bits loses nothing.
      if (i > 0x7FFFFFFF) return std::nullopt;
      std::uint32_t t = k <= bias ? kTmin : (k >= bias + kTmax ? kTmax : k - bias);
      if (digit < t) break;
      w *= kBase - t;
      if (w > 0x7FFFFFFF) return std::nullopt;
    }
    std::uint32_t points = static_cast<std::uint32_t>(output.size() + 1);
    bias = adapt(static_cast<std::uint32_t>(i - old_i), points, old_i == 0);
    // One number encodes both the code point and its place. For "mnchen-3ya" the digits 29, 24, 0
    // give i = 29 + 24 * 35 = 869; with 7 points n grows by 124 to 252, which is "ü", and 869 % 7
    // = 1 puts it behind the m.
    n += i / points;
    i %= points;
    if (n > 0x10FFFF) return std::nullopt;
    output.insert(output.begin() + static_cast<std::ptrdiff_t>(i), static_cast<char32_t>(n));
    ++i;
  }
  return output;
}

// A decoded punycode label may hold no code point that the IDNA mapping would change or refuse
// everywhere: ASCII upper case (mapped), controls, surrogates, noncharacters and U+FFFD. The
// finer validity rules need the Unicode tables and are not applied.
bool plausible_decoded_label(const std::u32string& label) {
  for (char32_t c : label) {
    bool upper = c >= 'A' && c <= 'Z';
    bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    // The mask catches the last two code points of each plane, such as U+1FFFE and U+1FFFF.
    bool noncharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    if (upper || control || surrogate || noncharacter || c == 0xFFFD) return false;
  }
  return true;
}

bool is_forbidden_domain_byte(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return true;
  return std::string_view("#%/:<>?@[\\]^|").find(static_cast<char>(c)) != std::string_view::npos;
}

Result<std::string, UrlError> parse_host(std::string_view input) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return Error<UrlError>{UrlError::Invalid, "invalid IPv6 address"};
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return Error<UrlError>{UrlError::Invalid, "invalid IPv6 address"};
    return serialize_ipv6(*address);
  }
  // Decoding comes before all other checks, so they see the real bytes: "%41" becomes "a", an
  // escaped "XN--" is still found as punycode, and "%2F" is refused as a slash inside the host.
  std::string domain = percent_decode(input);
  for (char& c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return Error<UrlError>{UrlError::Unsupported, "international domain names are not supported"};
    c = to_lower(c);
  }
  if (domain.empty()) return Error<UrlError>{UrlError::Invalid, "empty host"};
  for (auto label : split_dots(domain)) {
    if (label.substr(0, 4) != "xn--") continue;
    auto decoded = punycode_decode(label.substr(4));
    if (!decoded || decoded->empty() || !plausible_decoded_label(*decoded))
      return Error<UrlError>{UrlError::Invalid, "invalid punycode label"};
  }
  for (char c : domain)
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c)))
      return Error<UrlError>{UrlError::Invalid, "invalid domain character"};
  if (ends_in_a_number(domain)) {
    auto address = parse_ipv4(domain);
    if (!address) return Error<UrlError>{UrlError::Invalid, "invalid IPv4 address"};
    return serialize_ipv4(*address);
  }
  return domain;
}

bool is_single_dot(std::string_view segment) {
  return segment == "." || segment == "%2e" || segment == "%2E";
}

// Escaped dots count as dots, in either case, so "/a/%2E%2e/b" becomes "/b" just as "/a/../b"
// does.
bool is_double_dot(std::string_view segment) {
  if (segment.size() < 2) return false;
  std::string lowered(segment);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), to_lower);
  return lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
}

// Leading and trailing C0 controls and spaces go; tabs and line breaks go everywhere.
std::string preprocess(std::string_view input) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative and get trimmed as
  // controls.
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  std::string out;
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

// The scheme at the start of preprocessed input, lower case, when a ':' ends it.
std::optional<std::string> leading_scheme(std::string_view input) {
  if (input.empty() || !is_alpha(input.front())) return std::nullopt;
  std::string scheme;
  for (char c : input) {
    if (c == ':') return scheme;
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme.push_back(to_lower(c));
  }
  return std::nullopt;
}

enum class State {
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  PathStart,
  Path,
  Query,
  Fragment,
};

Error<UrlError> invalid(std::string text) { return {UrlError::Invalid, std::move(text)}; }

}  // namespace

// Also answers for schemes that parse_url refuses: "mailto:x" gives "mailto".
std::optional<std::string> url_scheme(std::string_view input) { return leading_scheme(preprocess(input)); }

Result<Url, UrlError> parse_url(std::string_view raw) {
  const std::string input = preprocess(raw);
  // Without a scheme the input could only be relative, and there is never a base.
  auto scheme = leading_scheme(input);
  if (!scheme) return invalid("relative URL without a base");
  if (*scheme == "file" || !default_port(*scheme))
    return Error<UrlError>{UrlError::Unsupported, "scheme outside the supported set"};

  Url url;
  url.scheme = std::move(*scheme);
  std::vector<std::string> path;
  std::string buffer;
  bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
  State state = State::SpecialAuthoritySlashes;

  // The pointer starts after the scheme's ':' and runs one step past the end, where the code
  // point is EOF.
  for (std::size_t p = url.scheme.size() + 1; p <= input.size(); ++p) {
    // The cast keeps a 0xFF byte at 255; as a signed char it would be -1 and pass for kEof.
    const int c = p < input.size() ? static_cast<unsigned char>(input[p]) : kEof;
    switch (state) {
      case State::SpecialAuthoritySlashes:
        state = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && p + 1 < input.size() && input[p + 1] == '/') {
          ++p;
        } else {
          --p;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --p;
        }
        break;

      case State::Authority:
        if (c == '@') {
          // An earlier '@' turns out to belong to the credentials, so it is put back in escaped
          // form: "a@b@host" gives the username "a%40b". After the first colon the rest goes to
          // the password, further colons escaped.
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char b : buffer) {
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url.password : url.username, static_cast<unsigned char>(b),
                           EncodeSet::Userinfo);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || c == '\\') {
          if (at_sign_seen && buffer.empty()) return invalid("empty host");
          // The buffered text was the host and not credentials. Stepping back by its length plus
          // one lets the loop's ++p land on its first byte. This needs the buffer to hold raw
          // bytes, one per input byte.
          p -= buffer.size() + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Host: {
        // Colons inside brackets belong to an IPv6 address and do not start a port.
        const bool ends_host = (c == ':' && !inside_brackets) || c == kEof || c == '/' || c == '?' || c == '#' ||
                               c == '\\';
        if (!ends_host) {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer.push_back(static_cast<char>(c));
          break;
        }
        if (buffer.empty()) return invalid("empty host");
        auto host = parse_host(buffer);
        if (!host) return host.error();
        url.host = std::move(host).value();
        buffer.clear();
        if (c == ':') {
          state = State::Port;
        } else {
          state = State::PathStart;
          --p;
        }
        break;
      }

      case State::Port:
        if (is_digit(c)) {
          buffer.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || c == '\\') {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              // Checking after each digit keeps port from overflowing on long input. Leading zeros
              // are harmless: "0080" is 80.
              if (port > 65535) return invalid("invalid port number");
            }
            if (port != default_port(url.scheme)) url.port = static_cast<std::uint16_t>(port);
            buffer.clear();
          }
          state = State::PathStart;
          --p;
        } else {
          return invalid("invalid port number");
        }
        break;

      case State::PathStart:
        state = State::Path;
        if (c != '/' && c != '\\') --p;
        break;

      case State::Path:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          const bool slash = c == '/' || c == '\\';
          // A dot segment that ends the path leaves an empty one behind to keep the trailing
          // slash: "/a/b/.." becomes "/a/". At the root there is nothing to pop, so "/.." becomes
          // "/".
          if (is_double_dot(buffer)) {
            if (!path.empty()) path.pop_back();
            if (!slash) path.emplace_back();
          } else if (is_single_dot(buffer)) {
            if (!slash) path.emplace_back();
          } else {
            path.push_back(buffer);
          }
          buffer.clear();
          if (c == '?') {
            url.query.emplace();
            state = State::Query;
          } else if (c == '#') {
            url.fragment.emplace();
            state = State::Fragment;
          }
        } else {
          append_encoded(buffer, static_cast<unsigned char>(c), EncodeSet::Path);
        }
        break;

      case State::Query:
        if (c == '#' || c == kEof) {
          for (char b : buffer) append_encoded(*url.query, static_cast<unsigned char>(b), EncodeSet::SpecialQuery);
          buffer.clear();
          if (c == '#') {
            url.fragment.emplace();
            state = State::Fragment;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Fragment:
        if (c != kEof) append_encoded(*url.fragment, static_cast<unsigned char>(c), EncodeSet::Fragment);
        break;
    }
  }
  if (state != State::Path && state != State::Query && state != State::Fragment) return invalid("incomplete URL");

  // A special URL's path is a list of segments and never empty here: the end of the input
  // always closes one.
  for (const auto& segment : path) url.path += "/" + segment;
  return url;
}

std::string Url::href() const {
  std::string out = scheme + "://";
  // A password without a username is written as ":secret@", so the colon depends on the password
  // and the "@" on either of them.
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (port) out += ":" + std::to_string(*port);
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

}  // namespace qiro::base

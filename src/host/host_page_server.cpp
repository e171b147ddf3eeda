/*
 * Turns a host address into a response from the embedded assets. The address is checked, stripped
 * and decoded to a path, the path is looked up, and the entry is decompressed. Scripts get a
 * policy computed once in the constructor, while HTML pages get one built per response, because
 * its nonce must match the one written into the body. The policy helpers split the text into
 * directives, extend them and join them again. Serving changes no member, and failures come back
 * as plain-text responses.
 */
#include "host_page_server.h"

#include <array>
#include <cstdint>
#include <vector>

#include "host_random.h"

namespace qiro::lib {

namespace {

constexpr std::string_view kPolicyHeader = "Content-Security-Policy";

// Returns a view into the same characters, so the original text must outlive the result; all-blank
// text gives an empty view.
std::string_view trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

struct Directive {
  std::string name;
  std::string value;  // the source list, as written
};

bool is_script_type(std::string_view mime) {
  return mime == "text/javascript" || mime == "application/javascript";
}

// Splits at semicolons and skips blank parts: "default-src 'self'; ; sandbox" gives two
// directives, the second with an empty value.
std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  while (!policy.empty()) {
    const std::size_t end = policy.find(';');
    std::string_view part = trim(policy.substr(0, end));
    // The end case needs its own branch: npos + 1 wraps to 0, which would take the whole policy
    // again and loop forever.
    policy = end == std::string_view::npos ? std::string_view() : policy.substr(end + 1);
    if (part.empty()) continue;
    const std::size_t space = part.find_first_of(" \t");
    Directive directive{std::string(part.substr(0, space)), {}};
    if (space != std::string_view::npos) directive.value = std::string(trim(part.substr(space)));
    directives.push_back(std::move(directive));
  }
  return directives;
}

// Compares whole entries, so a source that merely contains the wanted text does not match.
bool lists_source(std::string_view sources, std::string_view wanted) {
  while (!sources.empty()) {
    const std::size_t space = sources.find(' ');
    if (sources.substr(0, space) == wanted) return true;
    if (space == std::string_view::npos) break;
    sources.remove_prefix(space + 1);
  }
  return false;
}

// Finds a directive or adds it with default-src's sources, because a browser stops falling back to
// default-src once the specific directive exists. Adding may move the vector's storage, so a
// reference from an earlier call must not be used afterwards.
Directive& directive_named(std::vector<Directive>& directives, std::string_view name) {
  for (auto& d : directives) {
    if (d.name == name) return d;
  }
  std::string inherited;
  for (const auto& d : directives) {
    if (d.name == "default-src") inherited = d.value;
  }
  directives.push_back({std::string(name), inherited});
  return directives.back();
}

void append_source(Directive& directive, std::string_view source) {
  if (!directive.value.empty()) directive.value += ' ';
  directive.value += source;
}

void add_nonce(std::vector<Directive>& directives, std::string_view name, std::string_view nonce) {
  Directive& directive = directive_named(directives, name);
  if (lists_source(directive.value, "'unsafe-inline'")) return;
  append_source(directive, "'nonce-" + std::string(nonce) + "'");
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes once: "%2F" becomes "/", and "%252F" becomes "%2F", which is not decoded again.
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both hex digits must exist: for "a%4", i is 1 and i + 2 equals the size, so the text is
    // rejected.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char decoded = static_cast<char>(high * 16 + low);
    // An escaped zero byte is rejected like a broken escape.
    if (decoded == '\0') return std::nullopt;
    out += decoded;
    i += 2;
  }
  return out;
}

std::string base64(std::span<const unsigned char> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One or two bytes may remain and are padded to four characters. The 16 bytes of a nonce make
  // five full groups and one leftover byte, so 24 characters ending in "==".
  if (i + 1 == bytes.size()) {
    const std::uint32_t n = bytes[i] << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::size_t replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t count = 0;
  // The search resumes after the inserted text, so a replacement containing the searched text is
  // not replaced again. The searched text must not be empty, as it would then be found without
  // end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    ++count;
  }
  return count;
}

platform::PageResponse plain(int status, std::string body) {
  return {status, "text/plain", {}, std::move(body)};
}

}  // namespace

bool is_host_address(std::string_view uri) {
  if (uri.substr(0, kHostOrigin.size()) != kHostOrigin) return false;
  const std::string_view rest = uri.substr(kHostOrigin.size());
  // The character after the origin decides; a prefix test alone would also accept longer host
  // names and ports.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::optional<std::string> host_asset_path(std::string_view uri) {
  if (!is_host_address(uri)) return std::nullopt;
  std::string_view path = uri.substr(kHostOrigin.size());
  // Cut before decoding, so an escaped "?" or "#" stays part of the path.
  path = path.substr(0, path.find_first_of("?#"));
  auto decoded = percent_decode(path);
  if (!decoded) return std::nullopt;
  if (decoded->empty() || *decoded == "/") return std::string("/index.html");
  // The main window's own routes are its page, so a reload stays where the person was.
  const std::string_view last = std::string_view(*decoded).substr(decoded->rfind('/') + 1);
  // Only the last segment counts: "/v1.2/chat" has no dot after its final slash and becomes the
  // index page, while "/app.js" is looked up as it is.
  if (last.find('.') == std::string_view::npos) return std::string("/index.html");
  return decoded;
}

std::optional<std::string> host_page_address(std::string_view page) {
  if (is_host_address(page)) return std::string(page);
  if (page.empty() || page.substr(0, 2) == "//" || page.find('\\') != std::string_view::npos) return std::nullopt;
  // A scheme ends at the first ":" that comes before any "/", "?" or "#".
  const std::size_t colon = page.find(':');
  // In "a.html?x=1:2" the colon follows the "?", so the page is accepted; in "mailto:x" nothing
  // precedes the colon and it is refused. With no delimiter, the search gives npos, which is
  // greater than any position.
  if (colon != std::string_view::npos && colon < page.find_first_of("/?#")) return std::nullopt;
  if (page.front() == '/') page.remove_prefix(1);
  return std::string(kHostOrigin) + "/" + std::string(page);
}

std::string extend_content_security_policy(std::string_view policy, const PolicyAdditions& additions) {
  std::vector<Directive> directives = parse_policy(policy);
  Directive& scripts = directive_named(directives, "script-src");
  // The hashes go in while the reference is valid; the nonce calls below may add a style directive
  // and move the vector.
  for (const auto& source : additions.script_sources) append_source(scripts, source);
  if (additions.script_nonce) add_nonce(directives, "script-src", *additions.script_nonce);
  if (additions.style_nonce) add_nonce(directives, "style-src", *additions.style_nonce);
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    if (!d.value.empty()) out += " " + d.value;
  }
  return out;
}

std::optional<std::string> fresh_nonce() {
  std::array<unsigned char, 16> bytes{};
  // Never a guessable nonce: the page is refused instead.
  if (!fill_random(bytes)) return std::nullopt;
  return base64(bytes);
}

// The script policy is built from policy_, so policy_ must stay declared before it: members are
// initialised in declaration order.
PageServer::PageServer(const config::EmbeddedAssets& assets, std::string policy, NonceSource nonces)
    : assets_(assets),
      policy_(std::move(policy)),
      script_policy_(extend_content_security_policy(policy_, {assets_.script_hashes, std::nullopt, std::nullopt})),
      nonces_(std::move(nonces)) {}

platform::PageResponse PageServer::serve(std::string_view uri) const {
  auto path = host_asset_path(uri);
  if (!path) return plain(404, "not found");
  const config::AssetEntry* entry = assets_.table.find(*path);
  if (entry == nullptr) return plain(404, "not found");
  auto body = config::decompress_brotli(entry->brotli, entry->size);
  if (!body) return plain(500, "the embedded file is damaged");

  platform::PageResponse response{200, std::string(entry->mime_type), {}, std::move(*body)};
  // A worker runs under the policy of its own script's response, not its page's.
  if (is_script_type(entry->mime_type)) response.headers.emplace_back(kPolicyHeader, script_policy_);
  // From here on the entry is HTML, so a response carries a single policy header.
  if (entry->mime_type != "text/html") return response;

  std::vector<std::string> sources = assets_.script_hashes;
  if (auto inline_hashes = assets_.inline_script_hashes.find(*path); inline_hashes != assets_.inline_script_hashes.end()) {
    sources.insert(sources.end(), inline_hashes->second.begin(), inline_hashes->second.end());
  }
  // Requested before the placeholders are looked for, so a failing source refuses even a page
  // without them.
  const std::optional<std::string> fresh = nonces_();
  if (!fresh) return plain(500, "the system's random source failed");
  const std::string& nonce = *fresh;
  // The replacement count doubles as the test for a placeholder, so a page without one gets no
  // nonce in its policy.
  const bool script_nonce = replace_all(response.body, kScriptNoncePlaceholder, nonce) > 0;
  const bool style_nonce = replace_all(response.body, kStyleNoncePlaceholder, nonce) > 0;
  // Holds views of the local hashes and nonce, which stay alive until the policy text has been
  // built.
  PolicyAdditions additions{sources, std::nullopt, std::nullopt};
  if (script_nonce) additions.script_nonce = nonce;
  if (style_nonce) additions.style_nonce = nonce;
  response.headers.emplace_back(kPolicyHeader, extend_content_security_policy(policy_, additions));
  return response;
}

}  // namespace qiro::lib

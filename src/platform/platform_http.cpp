/*
 * Checks each GET before it reaches an implementation and holds its body to the request's limit.
 * HttpClient::get refuses bad schemes and cancelled tokens, then wraps the caller's sink in a
 * LimitedSink and hands that to get_impl. When the limit was hit, get replaces whatever the
 * implementation answered with one TooLarge error. Header lookup and the scheme check share the
 * same ASCII case folding.
 */
#include "platform_http.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qiro::platform {
namespace {

// Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lower(x) == lower(y);
         });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

// Stops the body once it passes the request's limit, whatever the implementation delivers.
class LimitedSink final : public HttpBodySink {
 public:
  LimitedSink(HttpBodySink& inner, std::uint64_t limit) : inner_(inner), limit_(limit) {}

  bool on_head(const HttpResponseHead& head) override { return inner_.on_head(head); }
  bool on_body(std::span<const std::uint8_t> bytes) override {
    // received_ never passes limit_, so the subtraction cannot wrap, while adding the sizes first
    // could. With a limit of 50000 and 49000 received, a piece of 1000 passes and one of 1001 is
    // dropped whole: the inner sink never sees a byte beyond the limit.
    if (bytes.size() > limit_ - received_) {
      exceeded_ = true;
      return false;
    }
    received_ += bytes.size();
    return inner_.on_body(bytes);
  }
  [[nodiscard]] bool exceeded() const { return exceeded_; }

 private:
  HttpBodySink& inner_;
  std::uint64_t limit_;
  std::uint64_t received_ = 0;
  bool exceeded_ = false;
};

}  // namespace

std::optional<std::string_view> find_header(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const auto& header : headers)
    if (iequals(header.name, name)) return header.value;
  return std::nullopt;
}

HttpResult HttpClient::get(const HttpRequest& request, HttpBodySink& sink, std::stop_token stop) {
  // The scheme is judged before https_only, so an ftp address is InvalidRequest and only a plain
  // http one can be Refused.
  bool https = starts_with_ignoring_case(request.url, "https://");
  if (!https && !starts_with_ignoring_case(request.url, "http://"))
    return HttpError{HttpErrorKind::InvalidRequest, "only http and https addresses can be fetched"};
  if (request.https_only && !https)
    return HttpError{HttpErrorKind::Refused, "this address must use https"};
  if (stop.stop_requested()) return HttpError{HttpErrorKind::Cancelled, "the request was cancelled"};

  LimitedSink limited(sink, request.max_body_bytes);
  HttpResult result = get_impl(request, limited, stop);
  // An implementation sees just a sink that said stop and may call that Cancelled, so exceeded()
  // decides first. A TooLarge of its own, such as for a declared length, gets the same text.
  if (limited.exceeded() || (!result.ok() && result.error().kind == HttpErrorKind::TooLarge))
    return HttpError{HttpErrorKind::TooLarge,
                     "the response is larger than " + std::to_string(request.max_body_bytes) + " bytes"};
  return result;
}

std::string_view http_reason_phrase(int status) {
  // The array size must match the list: a missing row would leave a zero code with an empty
  // phrase, and an extra one does not compile.
  static constexpr std::array<std::pair<int, std::string_view>, 62> phrases{{
      {100, "Continue"},
      {101, "Switching Protocols"},
      {102, "Processing"},
      {103, "Early Hints"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non-Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {207, "Multi-Status"},
      {208, "Already Reported"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {425, "Too Early"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  }};
  for (const auto& [code, phrase] : phrases)
    if (code == status) return phrase;
  // Codes between the listed ones, such as 306, end here too.
  return {};
}

}  // namespace qiro::platform

#pragma once
// HTTP/1.1 GET with TLS: the shell's own requests (update manifest, installer, downloads). The
// answer's status and headers come back as the result; the body is streamed to a sink, so a
// large body never has to sit whole in memory.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base_result.h"

namespace qiro::platform {

struct HttpHeader {
  std::string name;
  std::string value;
  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

// The first header of this name, compared without regard to case.
[[nodiscard]] std::optional<std::string_view> find_header(const std::vector<HttpHeader>& headers,
                                                          std::string_view name);

struct HttpRequest {
  std::string url;  // absolute http: or https: URL
  std::vector<HttpHeader> headers;
  bool https_only = false;  // refuses plain http, redirects included
  int max_redirects = 5;
  std::chrono::milliseconds connect_timeout{15'000};
  std::chrono::milliseconds total_timeout{0};  // zero: no limit on the whole exchange
  // Fails the exchange when no byte arrives for this long.
  std::chrono::milliseconds stall_timeout{30'000};
  std::uint64_t max_body_bytes = 16u << 20;
};

// The final answer after redirects.
struct HttpResponseHead {
  int status = 0;
  std::vector<HttpHeader> headers;
};

enum class HttpErrorKind {
  InvalidRequest,  // not an absolute http: or https: URL
  Refused,         // plain http where only https is allowed
  Transport,       // name resolution, connection, TLS verification, protocol
  TimedOut,
  TooLarge,        // the body exceeds max_body_bytes
  Cancelled,       // the stop token fired, or the sink stopped the body
};

using HttpError = base::Error<HttpErrorKind>;
using HttpResult = base::Result<HttpResponseHead, HttpErrorKind>;

// Receives one answer. Called on the thread that called get().
class HttpBodySink {
 public:
  virtual ~HttpBodySink() = default;
  // Once, before any body byte. Answer false to skip the body: get() then succeeds with the
  // head and no body is read.
  virtual bool on_head(const HttpResponseHead& head) = 0;
  // Each piece of the body in order. Answer false to stop: get() then answers Cancelled.
  virtual bool on_body(std::span<const std::uint8_t> bytes) = 0;
};

// Gathers a body in memory (the size limit of the request still applies).
class MemoryBodySink : public HttpBodySink {
 public:
  bool on_head(const HttpResponseHead&) override { return true; }
  bool on_body(std::span<const std::uint8_t> bytes) override {
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return true;
  }
  [[nodiscard]] std::vector<std::uint8_t>& body() { return body_; }

 private:
  std::vector<std::uint8_t> body_;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Blocks until the answer is complete, failed or cancelled. Checks the URL's scheme and
  // enforces the body limit for every implementation; thread-safe when get_impl is.
  [[nodiscard]] HttpResult get(const HttpRequest& request, HttpBodySink& sink, std::stop_token stop = {});

 protected:
  // The request has an http: or https: URL (https: when https_only). May deliver more than
  // max_body_bytes to the sink; the caller stops it.
  [[nodiscard]] virtual HttpResult get_impl(const HttpRequest& request, HttpBodySink& sink,
                                            std::stop_token stop) = 0;
};

// The standard reason phrase of a status code ("Not Found" for 404); empty when unknown.
[[nodiscard]] std::string_view http_reason_phrase(int status);

}  // namespace qiro::platform

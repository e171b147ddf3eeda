/*
 * Runs one GET per call on a libcurl easy handle of its own, with libcurl reached through a table
 * of functions that may fail to load. get_impl sets up the handle and blocks in easy_perform,
 * while the callbacks feed headers, body and progress into one Exchange on its stack. The
 * callbacks can only tell libcurl to abort, so they leave the reason in the Exchange's flags.
 * Afterwards get_impl reads those flags before the curl code to choose between success, Cancelled
 * and TimedOut.
 */
#include "platform_http_linux.h"

#include <chrono>
#include <memory>
#include <utility>

#include "base_url.h"
#include "platform_curl_library.h"

namespace qiro::platform {
namespace {

// Made only once the library is loaded.
struct EasyDeleter {
  void operator()(CURL* handle) const { curl_library()->easy_cleanup(handle); }
};
// unique_ptr does not call this for a null list, so a request without headers frees nothing.
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_library()->slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// libcurl hands over header lines with their line ending, so the back also loses CR and LF: "
// yes\r\n" becomes "yes".
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Matches the literal address only; localhost, or a URL that does not parse, answers false and
// keeps the ordinary trust.
bool is_loopback_https(std::string_view url) {
  auto parsed = base::parse_url(url);
  return parsed.ok() && parsed.value().scheme == "https" && parsed.value().host == "127.0.0.1";
}

// State of one exchange, shared with the callbacks.
struct Exchange {
  // The three pointers are borrowed and must outlive easy_perform.
  const CurlLibrary* curl = nullptr;
  CURL* handle = nullptr;
  HttpBodySink* sink = nullptr;
  std::stop_token stop;
  std::chrono::milliseconds stall_limit{0};
  // Starts when the Exchange is made, so a server that never sends a byte also runs into the stall
  // limit.
  std::chrono::steady_clock::time_point last_arrival = std::chrono::steady_clock::now();
  curl_off_t arrived = 0;
  // Tells a stall from a fired stop token, since both end as CURLE_ABORTED_BY_CALLBACK.
  bool stalled = false;
  HttpResponseHead head;
  bool head_delivered = false;
  bool skip_body = false;     // the sink declined the body
  bool sink_stopped = false;  // the sink stopped part-way

  // Answers whether the body is wanted.
  bool deliver_head() {
    // Called for each piece of the body and once more after the transfer; the flag keeps on_head
    // to a single call.
    if (!head_delivered) {
      head_delivered = true;
      // libcurl writes a long for this query, so an int here would be overrun.
      long status = 0;
      curl->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
      head.status = static_cast<int>(status);
      skip_body = !sink->on_head(head);
    }
    return !skip_body;
  }
};

size_t on_header_line(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  std::string_view line(data, size * count);
  // Every answer (redirects and interim ones too) starts with its status line; only the
  // headers of the last answer count.
  if (line.starts_with("HTTP/")) {
    exchange.head.headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    // Splits at the first colon only, so a Location value keeps the colons of its URL. The blank
    // line that ends the headers has no colon and is passed over.
    exchange.head.headers.push_back(
        {std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
  }
  return size * count;
}

size_t on_body_bytes(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  // The first body byte is the sign that the headers are complete. Taking fewer bytes than offered
  // makes libcurl fail with CURLE_WRITE_ERROR, which get_impl turns back into success when the
  // body was declined.
  if (!exchange.deliver_head()) return 0;
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data), size * count);
  if (!exchange.sink->on_body(bytes)) {
    exchange.sink_stopped = true;
    return 0;
  }
  return size * count;
}

// Called at least about once a second, also while nothing arrives.
int on_progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t) {
  auto& exchange = *static_cast<Exchange*>(user);
  if (exchange.stop.stop_requested()) return 1;
  auto now = std::chrono::steady_clock::now();
  // Any change counts as arrival, not just growth, so a counter that starts again does not look
  // like a stall.
  if (downloaded != exchange.arrived) {
    exchange.arrived = downloaded;
    exchange.last_arrival = now;
  } else if (now - exchange.last_arrival > exchange.stall_limit) {
    exchange.stalled = true;
    return 1;
  }
  return 0;
}

HttpErrorKind kind_of(CURLcode code) {
  switch (code) {
    // With https_only, a redirect to plain http ends here, because the protocol list leaves http
    // out.
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpErrorKind::Refused;
    case CURLE_URL_MALFORMAT:
      return HttpErrorKind::InvalidRequest;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpErrorKind::TimedOut;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpErrorKind::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpErrorKind::Cancelled;
    // Name lookup, connection and certificate failures land here, as does running over the
    // redirect limit.
    default:
      return HttpErrorKind::Transport;
  }
}

}  // namespace

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options) : options_(std::move(options)) {}

HttpResult CurlHttpClient::get_impl(const HttpRequest& request, HttpBodySink& sink, std::stop_token stop) {
  const CurlLibrary* curl = curl_library();
  if (curl == nullptr) return HttpError{HttpErrorKind::Transport, "the HTTP library could not be loaded"};
  Easy easy(curl->easy_init());
  if (!easy) return HttpError{HttpErrorKind::Transport, "the HTTP client could not be created"};
  CURL* h = easy.get();

  Slist headers;
  for (const auto& header : request.headers) {
    std::string line = header.name + ": " + header.value;
    // Append returns the head of the grown list, or null with the old list untouched. Ownership is
    // released only after success: a plain reset would free the nodes that grown still uses, and
    // on failure the old list is still freed by headers.
    curl_slist* grown = curl->slist_append(headers.get(), line.c_str());
    if (!grown) return HttpError{HttpErrorKind::Transport, "out of memory"};
    (void)headers.release();
    headers.reset(grown);
  }

  Exchange exchange;
  exchange.curl = curl;
  exchange.handle = h;
  exchange.sink = &sink;
  exchange.stop = stop;
  exchange.stall_limit = request.stall_timeout;
  char error_text[CURL_ERROR_SIZE] = {};
  const char* protocols = request.https_only ? "https" : "http,https";

  curl->easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl->easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl->easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  // With no redirects allowed, a 302 is itself the final answer and not an error.
  curl->easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.max_redirects > 0 ? 1L : 0L);
  curl->easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
  curl->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // The loopback file wins over ca_file when both are set and the address matches.
  const std::string& ca_file = !options_.loopback_ca_file.empty() && is_loopback_https(request.url)
                                   ? options_.loopback_ca_file
                                   : options_.ca_file;
  if (!ca_file.empty()) {
    curl->easy_setopt(h, CURLOPT_CAINFO, ca_file.c_str());
    // Without this libcurl would also trust its default certificate directory beside the file.
    curl->easy_setopt(h, CURLOPT_CAPATH, nullptr);
  }
  // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
  // several threads.
  curl->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  curl->easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
  // A declared length above the limit fails before the body is read.
  curl->easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
  // libcurl keeps the pointer and does not copy the list, so headers must live until the transfer
  // ends.
  curl->easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl->easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header_line);
  curl->easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
  curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body_bytes);
  curl->easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
  // Progress calls are off by default; without this neither the stop token nor the stall limit
  // would be noticed.
  curl->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl->easy_setopt(h, CURLOPT_XFERINFODATA, &exchange);
  curl->easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);

  CURLcode code = curl->easy_perform(h);
  // A declined body comes back as a write error but is a success with the head alone. This and the
  // next checks must come before the general one, which would report a write error as Transport.
  if (code == CURLE_WRITE_ERROR && exchange.skip_body) return std::move(exchange.head);
  if (code == CURLE_WRITE_ERROR && exchange.sink_stopped)
    return HttpError{HttpErrorKind::Cancelled, "the transfer was stopped by its receiver"};
  if (code == CURLE_ABORTED_BY_CALLBACK && exchange.stalled)
    return HttpError{HttpErrorKind::TimedOut,
                     "no data arrived for " + std::to_string(request.stall_timeout.count()) + " ms"};
  if (code == CURLE_ABORTED_BY_CALLBACK) return HttpError{HttpErrorKind::Cancelled, "the request was cancelled"};
  if (code != CURLE_OK) {
    // The buffer holds the detailed message when libcurl wrote one; otherwise the general text for
    // the code is used.
    std::string text = error_text[0] != '\0' ? error_text : curl->easy_strerror(code);
    return HttpError{kind_of(code), std::move(text)};
  }
  // An answer without a body (204, an empty 200) still has a head.
  exchange.deliver_head();
  return std::move(exchange.head);
}

}  // namespace qiro::platform

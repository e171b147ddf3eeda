#pragma once
// The HTTP client on libcurl: HTTP/1.1, TLS peer and host verification always on, only http
// and https (redirects too), time limits and the body limit of each request.

#include <string>

#include "platform_http.h"

namespace qiro::platform {

class CurlHttpClient final : public HttpClient {
 public:
  struct Options {
    // Empty: the system's trust store. Otherwise trust exactly the certificates in this PEM
    // file and nothing else (tests with a certificate authority of their own).
    std::string ca_file;
    // Development builds: requests to https://127.0.0.1 trust exactly the certificates in this
    // PEM file (the local test service's); every other host keeps the trust above.
    std::string loopback_ca_file;
  };

  CurlHttpClient();
  explicit CurlHttpClient(Options options);

 protected:
  [[nodiscard]] HttpResult get_impl(const HttpRequest& request, HttpBodySink& sink,
                                    std::stop_token stop) override;

 private:
  Options options_;
};

}  // namespace qiro::platform

#include "platform_http.h"

#include <gtest/gtest.h>

#include "platform_http_fake.h"

namespace qiro::platform {
namespace {

// Records what reached it, and can stop after a number of pieces.
class RecordingSink final : public HttpBodySink {
 public:
  bool want_body = true;
  std::size_t stop_after_pieces = SIZE_MAX;
  int heads = 0;
  std::vector<std::string> pieces;

  bool on_head(const HttpResponseHead&) override {
    ++heads;
    return want_body;
  }
  bool on_body(std::span<const std::uint8_t> bytes) override {
    if (pieces.size() >= stop_after_pieces) return false;
    pieces.emplace_back(bytes.begin(), bytes.end());
    return true;
  }
  [[nodiscard]] std::string body() const {
    std::string out;
    for (const auto& p : pieces) out += p;
    return out;
  }
};

class HttpClientTest : public ::testing::Test {
 protected:
  HttpRequest request(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
  }
  FakeHttpClient http;
  RecordingSink sink;
};

TEST_F(HttpClientTest, RefusesAddressesOtherThanHttpAndHttpsBeforeAnyRequest) {
  for (const char* url : {"file:///etc/passwd", "ftp://example.com/x", "example.com/x", "", "httpx://a"}) {
    auto result = http.get(request(url), sink);
    ASSERT_FALSE(result.ok()) << url;
    EXPECT_EQ(result.error().kind, HttpErrorKind::InvalidRequest) << url;
  }
  EXPECT_TRUE(http.requests().empty());
}

TEST_F(HttpClientTest, HttpsOnlyRefusesPlainHttp) {
  auto r = request("http://example.com/manifest.json");
  r.https_only = true;
  auto result = http.get(r, sink);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, HttpErrorKind::Refused);
  EXPECT_TRUE(http.requests().empty());

  http.answer("HTTPS://example.com/manifest.json", {200, {}, "{}"});
  r.url = "HTTPS://example.com/manifest.json";
  EXPECT_TRUE(http.get(r, sink).ok()) << "the scheme is case-insensitive";
}

TEST_F(HttpClientTest, BodyLimitStopsTheTransferWhateverTheImplementationDelivers) {
  http.answer("https://example.com/big", {200, {}, std::string(10'000, 'x'), 1000});
  auto r = request("https://example.com/big");
  r.max_body_bytes = 4'500;
  auto result = http.get(r, sink);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, HttpErrorKind::TooLarge);
  EXPECT_EQ(result.error().text, "the response is larger than 4500 bytes");
  EXPECT_EQ(sink.body().size(), 4'000u) << "nothing past the limit reaches the sink";

  r.max_body_bytes = 10'000;
  RecordingSink exact;
  ASSERT_TRUE(http.get(r, exact).ok()) << "a body of exactly the limit passes";
  EXPECT_EQ(exact.body().size(), 10'000u);
}

TEST_F(HttpClientTest, SinkThatStopsCancelsAndOneThatSkipsTheBodyStillGetsTheHead) {
  http.answer("https://example.com/a", {404, {{"Content-Type", "text/plain"}}, "missing page", 4});
  sink.stop_after_pieces = 1;
  auto stopped = http.get(request("https://example.com/a"), sink);
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().kind, HttpErrorKind::Cancelled);

  RecordingSink skipping;
  skipping.want_body = false;
  auto skipped = http.get(request("https://example.com/a"), skipping);
  ASSERT_TRUE(skipped.ok());
  EXPECT_EQ(skipped.value().status, 404);
  EXPECT_EQ(find_header(skipped.value().headers, "content-type"), "text/plain");
  EXPECT_EQ(skipping.heads, 1);
  EXPECT_TRUE(skipping.pieces.empty());
}

TEST_F(HttpClientTest, StopTokenCancelsBeforeTheRequest) {
  std::stop_source source;
  source.request_stop();
  auto result = http.get(request("https://example.com/a"), sink, source.get_token());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, HttpErrorKind::Cancelled);
  EXPECT_TRUE(http.requests().empty());
}

TEST_F(HttpClientTest, FakeFailsTheNextCallOnlyAndRecordsEveryRequest) {
  http.answer("https://example.com/a", {200, {}, "ok"});
  http.fail_next(HttpErrorKind::TimedOut, "Operation timed out");
  auto first = http.get(request("https://example.com/a"), sink);
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error().text, "Operation timed out");
  RecordingSink second_sink;
  EXPECT_TRUE(http.get(request("https://example.com/a"), second_sink).ok());
  EXPECT_EQ(second_sink.body(), "ok");
  EXPECT_EQ(http.requests().size(), 2u);
}

TEST(HttpHeadersTest, FindsTheFirstHeaderWithoutRegardToCase) {
  std::vector<HttpHeader> headers{{"Content-Length", "5"}, {"X-A", "1"}, {"x-a", "2"}};
  EXPECT_EQ(find_header(headers, "content-length"), "5");
  EXPECT_EQ(find_header(headers, "X-a"), "1");
  EXPECT_EQ(find_header(headers, "Accept"), std::nullopt);
}

TEST(HttpReasonPhraseTest, KnowsTheStandardPhrases) {
  EXPECT_EQ(http_reason_phrase(404), "Not Found");
  EXPECT_EQ(http_reason_phrase(500), "Internal Server Error");
  EXPECT_EQ(http_reason_phrase(203), "Non-Authoritative Information");
  EXPECT_EQ(http_reason_phrase(429), "Too Many Requests");
  EXPECT_EQ(http_reason_phrase(599), "");
  EXPECT_EQ(http_reason_phrase(0), "");
}

}  // namespace
}  // namespace qiro::platform

/*
 * Runs the real client against local HTTP and HTTPS servers that the whole suite shares. Each test
 * first scripts the routes it needs, then makes its requests and checks the result, what reached
 * its CountingSink and sometimes what the server saw. The cases cover lazy loading, streaming,
 * certificate trust, redirects, the body limit, time limits, cancelling and connection failure.
 * Timing checks use wide upper bounds, so a slow machine does not fail them.
 */
#include "platform_http_linux.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform_http_test_server.h"

namespace qiro::platform {
namespace {

using testing::LocalTestServer;
using nlohmann::json;

// Accepts everything and keeps totals instead of the body, so a large download can be checked
// without holding it. An empty head means that on_head was never called.
class CountingSink final : public HttpBodySink {
 public:
  std::optional<HttpResponseHead> head;
  std::uint64_t bytes = 0;
  std::size_t pieces = 0;
  std::size_t largest_piece = 0;
  std::string text;  // the first bytes, for small bodies

  bool on_head(const HttpResponseHead& h) override {
    head = h;
    return true;
  }
  bool on_body(std::span<const std::uint8_t> data) override {
    bytes += data.size();
    ++pieces;
    largest_piece = std::max(largest_piece, data.size());
    // The length is tested before the append, so text can pass 4096 by the rest of one piece.
    if (text.size() < 4096) text.append(data.begin(), data.end());
    return true;
  }
};

HttpRequest get_request(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  // Runs once before the first test and not per test; the servers are static so that every test
  // reaches the same pair.
  static void SetUpTestSuite() {
    https_ = new LocalTestServer(LocalTestServer::Mode::Https);
    http_ = new LocalTestServer(LocalTestServer::Mode::Http);
  }
  static void TearDownTestSuite() {
    delete https_;
    delete http_;
  }
  // The single value fills ca_file, the first field of Options, so this client trusts the test
  // authority and nothing else.
  CurlHttpClient trusting() { return CurlHttpClient({https_->ca_file()}); }

  static LocalTestServer* https_;
  static LocalTestServer* http_;
};
LocalTestServer* CurlHttpClientTest::https_ = nullptr;
LocalTestServer* CurlHttpClientTest::http_ = nullptr;

bool curl_is_loaded() {
  // RTLD_NOLOAD answers a handle only when the library is already in the process, so asking does
  // not load it. A handle found this way adds a reference, which dlclose gives back.
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

// The first test of the file: no request of this process may have loaded the library before it
// (the test command runs each test in a process of its own anyway).
TEST_F(CurlHttpClientTest, TheLibraryIsLoadedByTheFirstRequestNotByMakingAClient) {
  https_->set_routes({{"/a", {{"body", "ok"}}}});
  // Making the client must leave the library unloaded; the request below is what brings it in.
  auto client = trusting();
  EXPECT_FALSE(curl_is_loaded());
  CountingSink sink;
  auto result = client.get(get_request(https_->url("/a")), sink);
  ASSERT_TRUE(result.ok()) << result.error().text;
  EXPECT_EQ(sink.text, "ok");
  EXPECT_TRUE(curl_is_loaded());
}

TEST_F(CurlHttpClientTest, StreamsALargeBodyInPiecesWithStatusHeadersAndRequestHeaders) {
  https_->set_routes({{"/big", {{"status", 200}, {"headers", {{"X-Release", "0.2.45"}}}, {"bodySize", 8 << 20}}}});
  auto client = trusting();
  auto request = get_request(https_->url("/big"));
  request.headers = {{"Accept", "application/octet-stream"}, {"User-Agent", "QiroDesk/test"}};
  // Exactly the size of the body, 8388608 bytes, which shows that a body equal to the limit still
  // passes.
  request.max_body_bytes = 8 << 20;
  CountingSink sink;
  auto result = client.get(request, sink);
  ASSERT_TRUE(result.ok()) << result.error().text;
  EXPECT_EQ(result.value().status, 200);
  // The server sends X-Release; the lower-case name checks that lookup ignores case.
  EXPECT_EQ(find_header(result.value().headers, "x-release"), "0.2.45");
  EXPECT_EQ(find_header(result.value().headers, "content-length"), std::to_string(8 << 20));
  EXPECT_EQ(sink.bytes, 8u << 20);
  EXPECT_EQ(sink.text.substr(0, 5), "abcde");
  // Streamed: many pieces, none anywhere near the whole body.
  EXPECT_GT(sink.pieces, 100u);
  EXPECT_LE(sink.largest_piece, 1u << 20);

  // The server is shared with other tests, so only its latest request is looked at.
  auto seen = https_->requests().back();
  EXPECT_EQ(seen["method"], "GET");
  EXPECT_EQ(seen["path"], "/big");
  EXPECT_EQ(seen["headers"]["accept"], "application/octet-stream");
  EXPECT_EQ(seen["headers"]["user-agent"], "QiroDesk/test");
}

TEST_F(CurlHttpClientTest, VerifiesTheServerCertificateAgainstTheTrustStore) {
  https_->set_routes({{"/a", {{"body", "ok"}}}});
  CountingSink sink;
  // The system's trust store does not know the test authority.
  CurlHttpClient system_store;
  auto untrusted = system_store.get(get_request(https_->url("/a")), sink);
  ASSERT_FALSE(untrusted.ok());
  EXPECT_EQ(untrusted.error().kind, HttpErrorKind::Transport);
  EXPECT_NE(untrusted.error().text.find("certificate"), std::string::npos) << untrusted.error().text;
  // The handshake failed before any answer, so the sink must not have seen a head.
  EXPECT_FALSE(sink.head);

  // The certificate names 127.0.0.1 only: another name for the same server is refused.
  auto client = trusting();
  // The last colon of the origin stands before the port, so the text after it is the port number
  // alone.
  std::string by_name = "https://localhost:" + https_->origin().substr(https_->origin().rfind(':') + 1) + "/a";
  auto mismatch = client.get(get_request(by_name), sink);
  ASSERT_FALSE(mismatch.ok()) << "a certificate for another host was accepted";

  auto trusted = client.get(get_request(https_->url("/a")), sink);
  ASSERT_TRUE(trusted.ok()) << trusted.error().text;
  // All three attempts share this sink, so a text of exactly "ok" also shows that the two refused
  // ones delivered no body.
  EXPECT_EQ(sink.text, "ok");
}

TEST_F(CurlHttpClientTest, TheLoopbackCertificateIsTrustedForHttpsOn127001Only) {
  https_->set_routes({{"/a", {{"body", "ok"}}}});
  CurlHttpClient client({.ca_file = {}, .loopback_ca_file = https_->ca_file()});
  CountingSink sink;
  auto trusted = client.get(get_request(https_->url("/a")), sink);
  ASSERT_TRUE(trusted.ok()) << trusted.error().text;
  EXPECT_EQ(sink.text, "ok");

  // Another name for the same server goes to the system's store, which knows no test authority.
  const std::string port = https_->origin().substr(https_->origin().rfind(':') + 1);
  CountingSink other;
  auto by_name = client.get(get_request("https://localhost:" + port + "/a"), other);
  ASSERT_FALSE(by_name.ok()) << "the loopback certificate was trusted for another host";
}

TEST_F(CurlHttpClientTest, FollowsRedirectsButHttpsOnlyNeverFallsToPlainHttp) {
  http_->set_routes({{"/plain", {{"body", "plain body"}}}});
  https_->set_routes({
      {"/to-plain", {{"status", 302}, {"headers", {{"Location", http_->url("/plain")}}}}},
      {"/to-secure", {{"status", 301}, {"headers", {{"Location", https_->url("/final")}}}}},
      {"/final", {{"status", 200}, {"headers", {{"X-Final", "yes"}}}, {"body", "final body"}}},
  });
  auto client = trusting();

  CountingSink followed;
  auto secure = get_request(https_->url("/to-secure"));
  // Both hops are https, so https_only must not get in the way of this redirect.
  secure.https_only = true;
  auto result = client.get(secure, followed);
  ASSERT_TRUE(result.ok()) << result.error().text;
  EXPECT_EQ(result.value().status, 200);
  EXPECT_EQ(find_header(result.value().headers, "X-Final"), "yes");
  EXPECT_EQ(find_header(result.value().headers, "Location"), std::nullopt) << "only the last answer's headers";
  EXPECT_EQ(followed.text, "final body");

  CountingSink refused_sink;
  auto downgrade = get_request(https_->url("/to-plain"));
  downgrade.https_only = true;
  auto refused = client.get(downgrade, refused_sink);
  ASSERT_FALSE(refused.ok());
  // The first address is https and passes the check in get(); the refusal comes from libcurl at
  // the redirect, through kind_of.
  EXPECT_EQ(refused.error().kind, HttpErrorKind::Refused) << refused.error().text;
  EXPECT_EQ(refused_sink.text, "");

  CountingSink allowed_sink;
  // The same redirect without https_only is followed, which shows that the flag alone made the
  // difference.
  auto allowed = client.get(get_request(https_->url("/to-plain")), allowed_sink);
  ASSERT_TRUE(allowed.ok()) << allowed.error().text;
  EXPECT_EQ(allowed_sink.text, "plain body");
}

TEST_F(CurlHttpClientTest, BodyLimitRefusesDeclaredAndUndeclaredOversizedBodies) {
  http_->set_routes({
      {"/declared", {{"bodySize", 100'000}}},
      {"/chunked", {{"bodySize", 300'000}, {"chunked", true}}},
  });
  CurlHttpClient client;
  // The first body announces its 100000 bytes and can fail before any is read; the second has no
  // declared length and is only found too large while it arrives. Both must end in the same error
  // and text.
  for (const char* path : {"/declared", "/chunked"}) {
    CountingSink sink;
    auto request = get_request(http_->url(path));
    request.max_body_bytes = 50'000;
    auto result = client.get(request, sink);
    ASSERT_FALSE(result.ok()) << path;
    EXPECT_EQ(result.error().kind, HttpErrorKind::TooLarge) << path;
    EXPECT_EQ(result.error().text, "the response is larger than 50000 bytes") << path;
    // The piece that would cross the limit is dropped whole, so the sink may hold less than 50000
    // bytes but never more.
    EXPECT_LE(sink.bytes, 50'000u) << path;
  }
}

TEST_F(CurlHttpClientTest, StalledBodyTimesOutAndStopTokenCancelsPromptly) {
  http_->set_routes({{"/stall", {{"bodySize", 10'000}, {"stallAfter", 100}}}});
  CurlHttpClient client;

  auto request = get_request(http_->url("/stall"));
  // Progress is checked about once a second, so the stall may be noticed somewhat after 1000 ms;
  // the bound of 5 seconds leaves room for that.
  request.stall_timeout = std::chrono::milliseconds(1000);
  CountingSink stalled_sink;
  auto started = std::chrono::steady_clock::now();
  auto stalled = client.get(request, stalled_sink);
  ASSERT_FALSE(stalled.ok());
  EXPECT_EQ(stalled.error().kind, HttpErrorKind::TimedOut) << stalled.error().text;
  // The bytes sent before the stall still reach the sink, although the exchange fails.
  EXPECT_EQ(stalled_sink.bytes, 100u);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  // The stall limit is moved far out of the way so that only the total limit of 800 ms can end
  // this exchange.
  request.stall_timeout = std::chrono::milliseconds(60'000);
  request.total_timeout = std::chrono::milliseconds(800);
  CountingSink total_sink;
  auto over_time = client.get(request, total_sink);
  ASSERT_FALSE(over_time.ok());
  EXPECT_EQ(over_time.error().kind, HttpErrorKind::TimedOut);

  // Zero turns the total limit off again, which leaves the stop token as the only thing that can
  // end the request within the bound.
  request.total_timeout = std::chrono::milliseconds(0);
  std::stop_source source;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    source.request_stop();
  });
  CountingSink cancelled_sink;
  started = std::chrono::steady_clock::now();
  auto cancelled = client.get(request, cancelled_sink, source.get_token());
  // Joined before the assertions: a failing ASSERT returns at once, and destroying a thread that
  // is still joinable ends the program.
  canceller.join();
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().kind, HttpErrorKind::Cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(CurlHttpClientTest, AnswerWithoutBodyStillDeliversItsHead) {
  http_->set_routes({{"/none", {{"status", 204}}}});
  CurlHttpClient client;
  CountingSink sink;
  auto result = client.get(get_request(http_->url("/none")), sink);
  ASSERT_TRUE(result.ok()) << result.error().text;
  EXPECT_EQ(result.value().status, 204);
  // Without a body on_body_bytes never runs, so this head comes from the deliver_head call after
  // the transfer.
  ASSERT_TRUE(sink.head);
  EXPECT_EQ(sink.head->status, 204);
  EXPECT_EQ(sink.bytes, 0u);
}

TEST_F(CurlHttpClientTest, ClosedPortIsATransportError) {
  // A port that was just free: nothing listens there.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, which lets the system pick a free one; getsockname then reads back which
  // it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);

  CurlHttpClient client;
  CountingSink sink;
  auto result = client.get(get_request("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"), sink);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, HttpErrorKind::Transport);
  // The text comes from libcurl and differs between versions, so it is only checked for being
  // there.
  EXPECT_FALSE(result.error().text.empty());
}

}  // namespace
}  // namespace qiro::platform

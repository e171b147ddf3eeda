// save_download against a real HTTP server on 127.0.0.1, through the libcurl client.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <future>
#include <iterator>
#include <set>

#include "platform_file_opener_fake.h"
#include "platform_http_linux.h"
#include "platform_http_test_server.h"
#include "save_download_commands.h"
#include "save_download_memory.h"

namespace qiro::save_download {
namespace {

using nlohmann::json;
using platform::testing::LocalTestServer;

// Reads in binary mode, so the bytes come back unchanged for the comparisons; a file that cannot
// be opened gives an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The server's generated bodies: "abc…z" repeated.
bool holds_generated_bytes(const std::filesystem::path& path, std::uint64_t size) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> chunk(1 << 20);
  std::uint64_t at = 0;
  while (file) {
    file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // A short last read ends the stream but still reports its length through gcount, so the tail
    // is compared too. The index runs on across chunks: byte 26 is 'a' again, byte 27 is 'b'.
    for (std::streamsize i = 0; i < file.gcount(); ++i, ++at) {
      if (chunk[static_cast<std::size_t>(i)] != static_cast<char>('a' + at % 26)) return false;
    }
  }
  // Catches a file that is too short or too long; one that did not open counts 0 bytes.
  return at == size;
}

// One server serves the whole suite, while each test gets its own temporary folder, client and
// file opener. Tests that need an answer set the routes before they save.
class SaveDownloadLoopbackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new LocalTestServer(LocalTestServer::Mode::Http); }
  static void TearDownTestSuite() { delete server_; }

  lib::CommandOutcome save(const std::string& path, std::string_view name) {
    return save_download(services_, server_->url(path), name);
  }

  static LocalTestServer* server_;
  platform::testing::TemporaryDirectory temporary_;
  // Members are initialised in the order they are declared, so temporary_, downloads_ and folder_
  // must stay in this order: each path is built from the member before it.
  const std::filesystem::path downloads_ = temporary_.path();
  const std::filesystem::path folder_ = downloads_ / "QiroDesk";
  // The callback captures this and reads downloads_ when it is called, so services_ must not
  // outlive the fixture.
  DownloadServices services_{[this]() -> base::Result<std::filesystem::path, FolderError> { return downloads_; },
                             std::make_shared<platform::CurlHttpClient>(), std::make_shared<platform::FakeFileOpener>()};
};

LocalTestServer* SaveDownloadLoopbackTest::server_ = nullptr;

TEST_F(SaveDownloadLoopbackTest, WritesTheExactBytesAndAnswersTheFullPath) {
  const std::string body = "%PDF-1.7\n\x00\x01\xff binary \r\n tail";
  server_->set_routes({{"/files/report.pdf", {{"status", 200}, {"body", body}}}});
  auto saved = save("/files/report.pdf", "Quarterly report.pdf");
  ASSERT_TRUE(saved.ok()) << saved.error().text;
  EXPECT_EQ(saved.value().get<std::string>(), (folder_ / "Quarterly report.pdf").string());
  EXPECT_EQ(read_file(folder_ / "Quarterly report.pdf"), body);
}

TEST_F(SaveDownloadLoopbackTest, NotFoundAnswersItsStatusAndLeavesNoFile) {
  server_->set_routes(json::object());
  auto saved = save("/missing", "missing.txt");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().text, "download failed: 404 Not Found");
  // is_empty throws for a missing path, so this also requires the folder itself to exist after the
  // failed save.
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(SaveDownloadLoopbackTest, AConnectionThatIsRefusedAnswersTheClientText) {
  // Nothing listens on the discard port here.
  auto saved = save_download(services_, "http://127.0.0.1:9/x", "x.txt");
  ASSERT_FALSE(saved.ok());
  EXPECT_FALSE(saved.error().text.empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(SaveDownloadLoopbackTest, ALargeBodyStreamsToDiskWithoutGrowingMemoryBySize) {
  constexpr std::uint64_t kSize = 128ull << 20;
  server_->set_routes({{"/large.bin", {{"status", 200}, {"bodySize", kSize}}}});
  // The peak is a high-water mark of the process, so it is read right before and right after the
  // save, ahead of the checks that read the file back. The 32 MiB allowed is a quarter of the 128
  // MiB body.
  const std::uint64_t before = peak_resident_bytes();
  auto saved = save("/large.bin", "large.bin");
  const std::uint64_t after = peak_resident_bytes();
  ASSERT_TRUE(saved.ok()) << saved.error().text;
  EXPECT_TRUE(holds_generated_bytes(saved.value().get<std::string>(), kSize));
  EXPECT_LT(after - before, 32ull << 20) << "peak resident memory grew by " << (after - before) / 1024 << " KiB";
}

TEST_F(SaveDownloadLoopbackTest, TwoConcurrentSavesOfOneNameLeaveTwoFiles) {
  constexpr std::uint64_t kSize = 16ull << 20;
  server_->set_routes({{"/one", {{"status", 200}, {"bodySize", kSize}}}, {"/two", {{"status", 200}, {"body", "two"}}}});
  auto first = std::async(std::launch::async, [&] { return save("/one", "same.bin"); });
  auto second = std::async(std::launch::async, [&] { return save("/two", "same.bin"); });
  auto one = first.get();
  auto two = second.get();
  ASSERT_TRUE(one.ok()) << one.error().text;
  ASSERT_TRUE(two.ok()) << two.error().text;
  const std::set<std::string> paths{one.value().get<std::string>(), two.value().get<std::string>()};
  // Either save may claim the plain name first, so the paths are compared as a set, and the
  // contents below through the path that each save returned.
  EXPECT_EQ(paths, (std::set<std::string>{(folder_ / "same.bin").string(), (folder_ / "same (1).bin").string()}));
  EXPECT_TRUE(holds_generated_bytes(one.value().get<std::string>(), kSize));
  EXPECT_EQ(read_file(two.value().get<std::string>()), "two");
  // Two entries in all: no partial or temporary file is left beside the results.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 2);
}

}  // namespace
}  // namespace qiro::save_download

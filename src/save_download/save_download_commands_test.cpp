/*
 * Runs save_download and open_downloaded_file against a real temporary directory, with fakes in
 * place of the network and the desktop opener. The fixture registers replies through answer(),
 * then save() and open() flatten each outcome to one string, so success and failure are compared
 * alike. A test then checks that string, the contents of the download folder, and the requests or
 * calls the fakes recorded. A second fixture adds a file inside the folder and one outside it for
 * the opening tests.
 */
#include "save_download_commands.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "platform_file_opener_fake.h"
#include "platform_http_fake.h"
#include "platform_http_test_server.h"

namespace qiro::save_download {
namespace {

using platform::FakeFileOpener;
using platform::FakeHttpClient;

// Reads in binary mode so the comparison is byte for byte. A file that cannot be opened reads as
// an empty string, just like an empty file.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Sorted because directory iteration has no defined order. With the error_code overload a missing
// folder yields an empty list instead of throwing, so an empty result alone does not show that the
// folder exists.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class DownloadCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the parent is made here; the download folder itself is left for save_download to
    // create, which several tests check.
    std::filesystem::create_directory(downloads_);
  }

  void answer(const std::string& url, int status, std::string body) {
    http_.answer(url, {status, {}, std::move(body), 1000});
  }

  // The reply text: the path on success, the error text otherwise.
  std::string save(std::string_view url, std::string_view name) {
    auto outcome = save_download(services_, url, name);
    if (!outcome.ok()) return outcome.error().text;
    return outcome.value().get<std::string>();
  }

  std::string open(const std::filesystem::path& path) {
    auto outcome = open_downloaded_file(services_, path.string());
    // A successful open answers JSON null, which dump() turns into "null", so it cannot be
    // mistaken for one of the error texts.
    return outcome.ok() ? outcome.value().dump() : outcome.error().text;
  }

  platform::testing::TemporaryDirectory temporary_;
  // Resolved up front because the opener is handed canonical paths: if the temporary directory
  // were reached through a link, comparisons against folder_ would fail. The members below build
  // on each other, so their declaration order matters.
  const std::filesystem::path root_ = std::filesystem::canonical(temporary_.path());
  const std::filesystem::path downloads_ = root_ / "Downloads";
  const std::filesystem::path folder_ = downloads_ / "QiroDesk";
  std::shared_ptr<FakeHttpClient> http_ptr_ = std::make_shared<FakeHttpClient>();
  std::shared_ptr<FakeFileOpener> opener_ptr_ = std::make_shared<FakeFileOpener>();
  FakeHttpClient& http_ = *http_ptr_;
  FakeFileOpener& opener_ = *opener_ptr_;
  // The lambda reads downloads_ through this at each call, while the two pointers are shared with
  // the fixture, so requests and calls made by the commands show up in http_ and opener_.
  DownloadServices services_{[this]() -> base::Result<std::filesystem::path, FolderError> { return downloads_; },
                             http_ptr_, opener_ptr_};
};

TEST_F(DownloadCommandsTest, OnlyAbsoluteHttpAndHttpsAddressesAreFetched) {
  // The upper-case "FILE" row expects a lower-case scheme in the text, and the "data" row shows
  // that leading spaces do not hide the scheme.
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"ftp://host/file", "unsupported url scheme: ftp"},
      {"file:///C:/x", "unsupported url scheme: file"},
      {"FILE:///etc/passwd", "unsupported url scheme: file"},
      {"mailto:someone@example.com", "unsupported url scheme: mailto"},
      {"javascript:alert(1)", "unsupported url scheme: javascript"},
      {"wss://host/socket", "unsupported url scheme: wss"},
      {"  data:text/plain,x", "unsupported url scheme: data"},
  };
  for (const auto& [url, text] : refused) EXPECT_EQ(save(url, "x.txt"), text) << url;
  // The parser's own texts for what is not a URL at all.
  for (std::string_view url : {"relative/x.txt", "", "http://", "https://exa mple.com/", "http://[::1/x"}) {
    // A saved path is absolute and starts with "/", so a reply without that slash is an error text
    // and not a file.
    EXPECT_FALSE(save(url, "x.txt").starts_with("/")) << url;
    auto checked = validate_download_url(url);
    ASSERT_FALSE(checked.ok()) << url;
    EXPECT_FALSE(checked.error().text.empty()) << url;
  }
  EXPECT_TRUE(http_.requests().empty());
  EXPECT_FALSE(std::filesystem::exists(folder_)) << "the address is checked before the folder is made";
}

TEST_F(DownloadCommandsTest, TheSchemeIsReadCaseBlindAndTheParsedAddressFetched) {
  // Registered in lower case while the request below uses upper case: the reply is found only if
  // the normalised address is what gets fetched.
  answer("https://host/x", 200, "bytes");
  EXPECT_EQ(save("HTTPS://HOST/x", "x.txt"), (folder_ / "x.txt").string());
  ASSERT_EQ(http_.requests().size(), 1u);
  EXPECT_EQ(http_.requests()[0].url, "https://host/x");
  EXPECT_TRUE(http_.requests()[0].headers.empty());
}

TEST_F(DownloadCommandsTest, SavesTheExactBytesUnderTheCleanedNameAndAnswersTheFullPath) {
  std::string body;
  // 5000 bytes run through all 256 values more than 19 times, so stopping at a zero byte or
  // translating line ends would change the file.
  for (int i = 0; i < 5000; ++i) body += static_cast<char>(i % 256);
  answer("https://files.example/a", 200, body);
  // Taken literally, this name would climb from folder_ through downloads_ to root_. Only its
  // final component is kept.
  const std::string path = save("https://files.example/a", "../../evil.txt");
  EXPECT_EQ(path, (downloads_ / "QiroDesk" / "evil.txt").string());
  EXPECT_EQ(read_file(path), body);
  // The exact listing also proves that no temporary file remains beside the finished one.
  EXPECT_EQ(names_in(folder_), std::vector<std::string>{"evil.txt"});
}

TEST_F(DownloadCommandsTest, AnEmptyBodyGivesAnEmptyFile) {
  // 204 counts as success even though it carries no body, and the empty proposed name falls back
  // to "download.bin".
  answer("https://files.example/empty", 204, "");
  const std::string path = save("https://files.example/empty", "");
  EXPECT_EQ(path, (folder_ / "download.bin").string());
  EXPECT_EQ(read_file(path), "");
}

TEST_F(DownloadCommandsTest, RepeatedSavesCountUp) {
  answer("https://files.example/r", 200, "r");
  answer("https://files.example/t", 200, "t");
  EXPECT_EQ(save("https://files.example/r", "report.pdf"), (folder_ / "report.pdf").string());
  EXPECT_EQ(save("https://files.example/r", "report.pdf"), (folder_ / "report (1).pdf").string());
  EXPECT_EQ(save("https://files.example/r", "report.pdf"), (folder_ / "report (2).pdf").string());
  EXPECT_EQ(save("https://files.example/t", "archive.tar.gz"), (folder_ / "archive.tar.gz").string());
  // The split is at the last dot, so the stem is "archive.tar" and the number lands before ".gz".
  EXPECT_EQ(save("https://files.example/t", "archive.tar.gz"), (folder_ / "archive.tar (1).gz").string());
  EXPECT_EQ(save("https://files.example/t", ".env"), (folder_ / ".env").string());
  // The only dot in ".env" is its first character, so there is no extension and the number goes at
  // the end.
  EXPECT_EQ(save("https://files.example/t", ".env"), (folder_ / ".env (1)").string());
}

TEST_F(DownloadCommandsTest, AFailedStatusAnswersItsPhraseAndLeavesNoFile) {
  // 302 is a failure like the others, and 199 and 599 have no standard phrase, so a placeholder
  // takes its place. The HTML body must not end up in a file.
  const std::pair<int, std::string_view> cases[] = {
      {404, "download failed: 404 Not Found"},
      {503, "download failed: 503 Service Unavailable"},
      {302, "download failed: 302 Found"},
      {199, "download failed: 199 <unknown status code>"},
      {599, "download failed: 599 <unknown status code>"},
  };
  for (const auto& [status, text] : cases) {
    answer("https://files.example/x", status, "<html>error page</html>");
    EXPECT_EQ(save("https://files.example/x", "x.txt"), text);
  }
  EXPECT_TRUE(names_in(folder_).empty());
}

TEST_F(DownloadCommandsTest, ATransportFailureAnswersTheClientTextAndLeavesNoFile) {
  http_.fail_next(platform::HttpErrorKind::Transport, "Could not resolve host: files.example");
  EXPECT_EQ(save("https://files.example/x", "x.txt"), "Could not resolve host: files.example");
  // Checked before the listing, since names_in also returns nothing for a folder that was never
  // made. It shows that the folder is created before the transfer fails.
  EXPECT_TRUE(std::filesystem::is_directory(folder_));
  EXPECT_TRUE(names_in(folder_).empty());
}

TEST_F(DownloadCommandsTest, ANameTakenByADanglingLinkIsNotWrittenThrough) {
  std::filesystem::create_directories(folder_);
  const auto outside = root_ / "outside.txt";
  // download_path_exists follows the link to a missing target and would call "x.txt" free. The
  // exclusive claim still meets the link itself, so the save moves on to candidate 1 and nothing
  // is created at the target.
  std::filesystem::create_symlink(outside, folder_ / "x.txt");
  answer("https://files.example/x", 200, "payload");
  EXPECT_EQ(save("https://files.example/x", "x.txt"), (folder_ / "x (1).txt").string());
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_EQ(read_file(folder_ / "x (1).txt"), "payload");
}

TEST_F(DownloadCommandsTest, AFolderThatCannotBeMadeAnswersTheSystemText) {
  std::filesystem::remove(downloads_);
  // Downloads is now a regular file, so creating a folder beneath it fails with ENOTDIR. No
  // request may have been sent by then.
  std::ofstream(downloads_) << "a file where the folder should be";
  answer("https://files.example/x", 200, "x");
  EXPECT_EQ(save("https://files.example/x", "x.txt"), std::generic_category().message(ENOTDIR));
  EXPECT_TRUE(http_.requests().empty());
}

TEST_F(DownloadCommandsTest, AnUnresolvedDownloadsFolderAnswersItsText) {
  DownloadServices broken{[]() -> base::Result<std::filesystem::path, FolderError> {
                            return base::Error<FolderError>{FolderError::Unresolved, "no Downloads folder"};
                          },
                          http_ptr_, opener_ptr_};
  auto saved = save_download(broken, "https://files.example/x", "x.txt");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().text, "no Downloads folder");
  // The same folder error must come back from opening too, since neither command can place its
  // folder without the parent.
  auto opened = open_downloaded_file(broken, (folder_ / "x.txt").string());
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().text, "no Downloads folder");
}

TEST_F(DownloadCommandsTest, AWriteThatFailsAnswersTheSystemTextAndLeavesNoFile) {
  answer("https://files.example/big", 200, std::string(64 * 1024, 'x'));
  // The kernel refuses to grow a file past this limit.
  struct rlimit previous {};
  getrlimit(RLIMIT_FSIZE, &previous);
  // By default this signal ends the process when a write passes the limit; ignored, the write
  // fails with EFBIG instead, which is the error under test.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = previous;
  // Only the soft limit drops, to 4096 bytes against a body of 65536, so the old value can be put
  // back without privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string reply = save("https://files.example/big", "big.bin");
  // Restored before the expectations, so that the test's own output is not held to the small
  // limit.
  setrlimit(RLIMIT_FSIZE, &previous);
  EXPECT_EQ(reply, std::generic_category().message(EFBIG));
  EXPECT_TRUE(names_in(folder_).empty());
}

TEST_F(DownloadCommandsTest, ConcurrentSavesOfOneNameKeepEveryFile) {
  constexpr int kSaves = 8;
  // Each address gets its own letter, "a" to "h", so a file holding bytes from two saves would be
  // noticed. All replies are registered before a thread starts.
  for (int i = 0; i < kSaves; ++i) answer("https://files.example/" + std::to_string(i), 200, std::string(20000, 'a' + i));
  // Sized in advance: each thread writes its own element, so the vector never reallocates and
  // needs no lock.
  std::vector<std::string> paths(kSaves);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSaves; ++i) {
    // i is captured by value because the loop changes it while earlier threads may still be
    // running.
    threads.emplace_back([&, i] { paths[i] = save("https://files.example/" + std::to_string(i), "same.bin"); });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), static_cast<std::size_t>(kSaves));
  for (int i = 0; i < kSaves; ++i) EXPECT_EQ(read_file(paths[i]), std::string(20000, 'a' + i)) << paths[i];
  // Exactly eight names means no save replaced another and no temporary file stayed behind.
  EXPECT_EQ(names_in(folder_).size(), static_cast<std::size_t>(kSaves));
}

class OpenDownloadedFileTest : public DownloadCommandsTest {
 protected:
  void SetUp() override {
    // Overriding SetUp hides the base version, so it is called explicitly.
    DownloadCommandsTest::SetUp();
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "report.pdf") << "pdf";
    std::ofstream(root_ / "secret.txt") << "outside";
  }
};

TEST_F(OpenDownloadedFileTest, AFileInsideIsOpenedWithItsApplication) {
  EXPECT_EQ(open(folder_ / "report.pdf"), "null");
  EXPECT_EQ(opener_.calls(), (std::vector<FakeFileOpener::Call>{{FakeFileOpener::Kind::File, folder_ / "report.pdf"}}));
}

TEST_F(OpenDownloadedFileTest, TheFolderItselfIsShownInTheFileManager) {
  EXPECT_EQ(open(folder_), "null");
  // Canonicalising drops the trailing slash, so both calls hand the opener the same path.
  EXPECT_EQ(open(folder_.string() + "/"), "null");
  EXPECT_EQ(opener_.calls(), (std::vector<FakeFileOpener::Call>{{FakeFileOpener::Kind::Folder, folder_},
                                                               {FakeFileOpener::Kind::Folder, folder_}}));
}

TEST_F(OpenDownloadedFileTest, PathsThatLeaveTheFolderAreRefused) {
  // The link sits inside the folder but resolves to a file outside it, so a check on the
  // unresolved path would let it through.
  std::filesystem::create_symlink(root_ / "secret.txt", folder_ / "link.txt");
  // This sibling shares the text prefix "QiroDesk", which a plain string comparison would accept.
  std::filesystem::create_directories(downloads_ / "QiroDesk2");
  std::ofstream(downloads_ / "QiroDesk2" / "x.txt") << "sibling";
  const std::filesystem::path refused[] = {
      folder_ / ".." / ".." / "secret.txt",
      folder_.string() + "/../x",
      folder_ / "link.txt",
      downloads_ / "QiroDesk2" / "x.txt",
      downloads_,
      "/etc/passwd",
      "",
  };
  for (const auto& path : refused) EXPECT_EQ(open(path), kOutsideDownloadFolderText) << path;
  EXPECT_TRUE(opener_.calls().empty());
}

TEST_F(OpenDownloadedFileTest, AMissingFileIsOutsideTheFolder) {
  std::filesystem::remove(folder_ / "report.pdf");
  // A missing file has no canonical form, so it gets the same text as a path outside.
  EXPECT_EQ(open(folder_ / "report.pdf"), kOutsideDownloadFolderText);
  std::filesystem::remove(folder_);
  EXPECT_EQ(open(folder_), kOutsideDownloadFolderText);
  EXPECT_FALSE(std::filesystem::exists(folder_)) << "opening never makes the folder";
  EXPECT_TRUE(opener_.calls().empty());
}

TEST_F(OpenDownloadedFileTest, ALinkThatStaysInsideOpensWhatItResolvesTo) {
  std::filesystem::create_directory(folder_ / "sub");
  std::filesystem::create_symlink(folder_ / "report.pdf", folder_ / "sub" / "alias.pdf");
  // Both the ".." and the link vanish in resolution: the opener receives report.pdf, not
  // alias.pdf.
  EXPECT_EQ(open(folder_ / "sub" / ".." / "sub" / "alias.pdf"), "null");
  EXPECT_EQ(opener_.calls(), (std::vector<FakeFileOpener::Call>{{FakeFileOpener::Kind::File, folder_ / "report.pdf"}}));
}

TEST_F(OpenDownloadedFileTest, AnOpenerFailureAnswersItsText) {
  // The path passes the folder check, so the failure comes from the opener and its text is passed
  // on unchanged.
  opener_.fail_next_call("No application is registered as handling this file");
  EXPECT_EQ(open(folder_ / "report.pdf"), "No application is registered as handling this file");
}

}  // namespace
}  // namespace qiro::save_download

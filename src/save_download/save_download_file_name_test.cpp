#include "save_download_file_name.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform_http_test_server.h"

namespace qiro::save_download {
namespace {

TEST(SanitizeDownloadFileNameTest, KeepsOnlyACleanFinalComponent) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "download.bin"},
      {"   ", "download.bin"},
      {"report.pdf", "report.pdf"},
      {"..", "download.bin"},
      {"...", "download.bin"},
      {".", "download.bin"},
      {"../../evil.txt", "evil.txt"},
      {"..\\..\\evil.txt", "evil.txt"},
      {"C:/temp/x.exe", "x.exe"},
      {"C:\\temp\\x.exe", "x.exe"},
      {"a/b/c.pdf", "c.pdf"},
      {"a\\b\\c.pdf", "c.pdf"},
      {"a/b\\c.pdf", "c.pdf"},
      {"a/b/", "b"},
      {"a//b/./", "b"},
      {"a/..", "download.bin"},
      {"a/../b", "b"},
      {"/", "download.bin"},
      {"\\", "download.bin"},
      {"C:", "download.bin"},
      {"C:\\", "download.bin"},
      {"C:x.txt", "x.txt"},
      {"1:x.txt", "1_x.txt"},
      {"\\\\server\\share", "download.bin"},
      {"\\\\server\\share\\x.txt", "x.txt"},
      {"//server/share/x.txt", "x.txt"},
      {"\\\\?\\C:\\dir\\x.txt", "x.txt"},
      {"\\\\?\\UNC\\server\\share\\x.txt", "x.txt"},
      {"\\\\?\\UNC\\server\\share", "download.bin"},
      {"\\\\.\\COM1", "download.bin"},
      {"\\\\.\\pipe\\x.txt", "x.txt"},
      {"report:2024?.pdf", "report_2024_.pdf"},
      {"x<y>|z", "x_y__z"},
      {"a\"b*c", "a_b_c"},
      {"tab\there", "tab_here"},
      {"bell\x07.txt", "bell_.txt"},
      {"del\x7f.txt", "del_.txt"},
      {"c1\u0085\u009f.txt", "c1__.txt"},
      {"notes...", "notes"},
      {" notes. ", "notes"},
      {"notes. . .", "notes. ."},
      {".env", ".env"},
      {"  .bashrc", ".bashrc"},
      {"\u0633\u0646\u062f.pdf", "\u0633\u0646\u062f.pdf"},
      {"\u00a0name\u3000", "name"},
      {" . ", "download.bin"},
      {"x/ . ", "download.bin"},
  };
  for (const auto& [proposed, safe] : cases) {
    EXPECT_EQ(sanitize_download_file_name(proposed), safe) << "proposed: " << proposed;
  }
}

TEST(ReplaceForbiddenFileNameCharsTest, ReplacesEachForbiddenCharacterOnce) {
  EXPECT_EQ(replace_forbidden_file_name_chars("\"*/:<>?\\|"), "_________");
  EXPECT_EQ(replace_forbidden_file_name_chars("\x01\x1f\x20\x7e\x7f"), "__ ~_");
  // U+00A0 follows the replaced range and stays.
  EXPECT_EQ(replace_forbidden_file_name_chars("\u0080\u009f\u00a0"), "__\u00a0");
}

TEST(SplitDownloadNameTest, SplitsAtTheLastDot) {
  struct Case {
    std::string_view name, stem, extension;
  };
  const Case cases[] = {
      {"report.pdf", "report", ".pdf"}, {"archive.tar.gz", "archive.tar", ".gz"},
      {".env", ".env", ""},             {"README", "README", ""},
      {"..env", ".", ".env"},
  };
  for (const auto& c : cases) {
    NameParts parts = split_download_name(c.name);
    EXPECT_EQ(parts.stem, c.stem) << c.name;
    EXPECT_EQ(parts.extension_part, c.extension) << c.name;
  }
}

TEST(DownloadNameCandidateTest, NumbersBetweenStemAndExtension) {
  const NameParts report = split_download_name("report.pdf");
  EXPECT_EQ(download_name_candidate(report, 0), "report.pdf");
  EXPECT_EQ(download_name_candidate(report, 1), "report (1).pdf");
  EXPECT_EQ(download_name_candidate(report, kLastNumberedCandidate), "report (4294967294).pdf");
  EXPECT_EQ(download_name_candidate(report, std::uint64_t{kLastNumberedCandidate} + 1), "report-4294967295.pdf");
  EXPECT_EQ(download_name_candidate(split_download_name(".env"), 1), ".env (1)");
}

class UniqueDownloadPathTest : public ::testing::Test {
 protected:
  void touch(const std::string& name) { std::ofstream(folder_ / name) << "x"; }

  platform::testing::TemporaryDirectory temporary_;
  const std::filesystem::path folder_ = temporary_.path();
};

TEST_F(UniqueDownloadPathTest, CountsUpPastTakenNames) {
  EXPECT_EQ(unique_download_path(folder_, "report.pdf"), folder_ / "report.pdf");
  touch("report.pdf");
  EXPECT_EQ(unique_download_path(folder_, "report.pdf"), folder_ / "report (1).pdf");
  touch("report (1).pdf");
  EXPECT_EQ(unique_download_path(folder_, "report.pdf"), folder_ / "report (2).pdf");
}

TEST_F(UniqueDownloadPathTest, NumbersTheLastExtensionOnlyAndNamesWithoutOne) {
  touch("archive.tar.gz");
  EXPECT_EQ(unique_download_path(folder_, "archive.tar.gz"), folder_ / "archive.tar (1).gz");
  touch(".env");
  EXPECT_EQ(unique_download_path(folder_, ".env"), folder_ / ".env (1)");
}

TEST_F(UniqueDownloadPathTest, ABrokenLinkCountsAsFreeAndAFolderAsTaken) {
  std::filesystem::create_symlink(folder_ / "nowhere", folder_ / "link.txt");
  EXPECT_EQ(unique_download_path(folder_, "link.txt"), folder_ / "link.txt");
  std::filesystem::create_directory(folder_ / "dir");
  EXPECT_EQ(unique_download_path(folder_, "dir"), folder_ / "dir (1)");
}

}  // namespace
}  // namespace qiro::save_download

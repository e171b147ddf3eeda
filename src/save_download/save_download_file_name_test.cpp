/*
 * Checks the naming functions one by one, mostly through tables of input and expected output. The
 * sanitising table covers the whole chain, while later tests pin the edges of character
 * replacement, splitting and numbering. Only the last test touches the disk, because
 * download_path_exists asks the file system.
 */
#include "save_download_file_name.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform_http_test_server.h"

namespace qiro::save_download {
namespace {

TEST(SanitizeDownloadFileNameTest, KeepsOnlyACleanFinalComponent) {
  // The rows mix both separators, drive, share and device prefixes, and names that clean down to
  // nothing. "\\.\COM1" is all prefix and falls back, whereas "\\.\pipe\x.txt" still has a
  // component after the device.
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
      {"invoice\u202etxt.exe", "invoicetxt.exe"},
      {"\u2067 \u202enotes.pdf\u2069", "notes.pdf"},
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
    // The proposed text is printed on failure, since the rows share one assertion.
    EXPECT_EQ(sanitize_download_file_name(proposed), safe) << "proposed: " << proposed;
  }
}

TEST(ReplaceForbiddenFileNameCharsTest, ReplacesEachForbiddenCharacterOnce) {
  // Nine forbidden characters in, nine underscores out: neighbours are not merged into one.
  EXPECT_EQ(replace_forbidden_file_name_chars("\"*/:<>?\\|"), "_________");
  // Covers both sides of the limits: 0x1F is replaced and 0x20 kept, 0x7E is kept and 0x7F
  // replaced.
  EXPECT_EQ(replace_forbidden_file_name_chars("\x01\x1f\x20\x7e\x7f"), "__ ~_");
  // U+00A0 follows the replaced range and stays.
  EXPECT_EQ(replace_forbidden_file_name_chars("\u0080\u009f\u00a0"), "__\u00a0");
  // The bidirectional controls go, their neighbours in the same block stay.
  EXPECT_EQ(replace_forbidden_file_name_chars("invoice\u202etxt.exe"), "invoicetxt.exe");
  // Every character of both removed ranges, five and four of them, so only "x" is left.
  EXPECT_EQ(replace_forbidden_file_name_chars("\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069x"), "x");
  // The characters just before and just after each range, which share the leading bytes and differ
  // in the last one.
  EXPECT_EQ(replace_forbidden_file_name_chars("\u2029\u202f\u2065\u206a"), "\u2029\u202f\u2065\u206a");
  EXPECT_EQ(replace_forbidden_file_name_chars("a\xe2\x80"), "a\xe2\x80");  // cut short: left as it is
}

TEST(SplitDownloadNameTest, SplitsAtTheLastDot) {
  struct Case {
    std::string_view name, stem, extension;
  };
  // "..env" has its last dot at index 1, so it splits into "." and ".env", unlike ".env", whose
  // dot is at index 0.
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
  // One past the last numbered candidate switches from the bracketed form to the dashed one.
  EXPECT_EQ(download_name_candidate(report, std::uint64_t{kLastNumberedCandidate} + 1), "report-4294967295.pdf");
  // With no extension the number simply follows the whole name.
  EXPECT_EQ(download_name_candidate(split_download_name(".env"), 1), ".env (1)");
}

TEST(DownloadPathExistsTest, ABrokenLinkCountsAsFreeAndAFolderAsTaken) {
  platform::testing::TemporaryDirectory temporary;
  const std::filesystem::path folder = temporary.path();
  std::ofstream(folder / "report.pdf") << "x";
  EXPECT_TRUE(download_path_exists(folder / "report.pdf"));
  EXPECT_FALSE(download_path_exists(folder / "report (1).pdf"));
  // The target is never created, so stat follows the link and fails, even though the link itself
  // occupies the name.
  std::filesystem::create_symlink(folder / "nowhere", folder / "link.txt");
  EXPECT_FALSE(download_path_exists(folder / "link.txt"));
  std::filesystem::create_directory(folder / "dir");
  // stat succeeds for a directory as well, so a folder blocks a file name just like a file does.
  EXPECT_TRUE(download_path_exists(folder / "dir"));
}

}  // namespace
}  // namespace qiro::save_download

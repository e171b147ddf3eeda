/*
 * Exercises installer recognition on content built in memory, both bare and inside ZIP archives.
 * Accepted input must give the right kind and exactly the original bytes; refused input must give
 * the exact error text with the Install kind. The damage cases start from one good archive and
 * overwrite single header fields at fixed offsets, so each is meant to reach one particular check
 * in the parser. They therefore depend on the ZIP field layout and on the order in which the
 * parser makes its checks.
 */
#include "self_update_payload.h"

#include <gtest/gtest.h>

#include "self_update_test_support.h"

namespace qiro::self_update {
namespace {

using testing::exe_content;
using testing::make_zip;
using testing::msi_content;

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// The bytes are compared inside EXPECT_TRUE, so a mismatch prints the short message instead of the
// contents.
void expect_installer(const UpdateResult<InstallerPayload>& result, InstallerKind kind, const std::string& content) {
  ASSERT_TRUE(result.ok()) << result.error().text;
  EXPECT_EQ(result.value().kind, kind);
  EXPECT_TRUE(result.value().bytes == bytes_of(content)) << "not the installer's exact bytes";
}

void expect_refused(const UpdateResult<InstallerPayload>& result, std::string_view text) {
  ASSERT_FALSE(result.ok()) << "recognised";
  EXPECT_EQ(result.error().text, text);
  EXPECT_EQ(result.error().kind, UpdateErrorKind::Install);
}

constexpr const char* kNotAnInstaller =
    "the update is not a recognised installer (an MSI package, an executable or a ZIP archive holding one)";
constexpr const char* kDamaged = "the update archive is damaged";

TEST(InstallerPayloadTest, RecognisesMsiAndExeByContent) {
  expect_installer(recognise_installer(bytes_of(msi_content())), InstallerKind::Msi, msi_content());
  expect_installer(recognise_installer(bytes_of(exe_content())), InstallerKind::Exe, exe_content());
}

TEST(InstallerPayloadTest, RefusesLookAlikes) {
  std::string pe_outside = exe_content();
  // The field now reads as 0x7FE, or 2046. The explicit length 4 keeps the two NUL bytes.
  pe_outside.replace(0x3C, 4, std::string("\xFE\x07\x00\x00", 4));  // e_lfanew past the end
  std::string no_pe = exe_content();
  // Relies on exe_content placing its PE signature at 0x80; the "MZ" and the offset field stay
  // valid.
  no_pe[0x80] = 'X';
  // 100 bytes still include the magic and the byte-order mark, so only the 512-byte minimum
  // refuses this one.
  std::string short_msi = msi_content().substr(0, 100);
  std::string msi_wrong_order = msi_content();
  // Changes the byte-order mark from 0xFFFE to 0xFF00 and leaves the magic intact.
  msi_wrong_order[0x1C] = 0;
  for (const std::string& bytes : {pe_outside, no_pe, short_msi, msi_wrong_order, std::string("MZ"), std::string(),
                                   std::string("#!/bin/sh\nrm -rf ~\n")})
    expect_refused(recognise_installer(bytes_of(bytes)), kNotAnInstaller);
}

TEST(InstallerPayloadTest, TakesTheInstallerOutOfAnArchive) {
    expect_installer(recognise_installer(bytes_of(make_zip({{"QiroDesk_0.2.45_x64.msi", msi_content(), false}}))),
                   InstallerKind::Msi, msi_content());
  // The upper-case extension tests the case folding. The 9-byte comment moves the end record away
  // from the last 22 bytes, so the backward search has to take nine steps.
  expect_installer(recognise_installer(bytes_of(make_zip({{"setup.EXE", exe_content(), true}}, "a comment"))),
                   InstallerKind::Exe, exe_content());
  // Other files first, and a file whose name promises an installer that it does not hold.
  expect_installer(recognise_installer(bytes_of(make_zip({{"README.txt", "read me", true},
                                                          {"docs/", "", false},
                                                          {"fake.msi", "not really", true},
                                                          {"bin/QiroDesk-setup.exe", exe_content('x'), true}}))),
                   InstallerKind::Exe, exe_content('x'));
}

TEST(InstallerPayloadTest, ArchiveWithoutAnInstallerIsRefused) {
    // The second entry really holds an MSI, but its name ends in ".txt", so it is never extracted.
    expect_refused(recognise_installer(bytes_of(make_zip({{"README.txt", "read me"}, {"setup.msi.txt", msi_content()}}))),
                 "the update archive holds no installer");
  // An archive without entries starts with the end record instead of a local header, so it is
  // refused as an unknown format before any ZIP parsing.
  expect_refused(recognise_installer(bytes_of(make_zip({}))), kNotAnInstaller);
}

TEST(InstallerPayloadTest, DamagedArchivesAreRefusedWithoutReadingOutsideThem) {
    const std::string good = make_zip({{"setup.msi", msi_content(), true}});
  // Used for the false entry count, which is written 14 bytes before the end, at offset 8 of the
  // 22-byte end record. It claims 9 entries where there is one. An archive with setup.msi would
  // not do: its first entry would be returned before the count mattered.
  const std::string readme_only = make_zip({{"README.txt", "read me"}});
  // Searches from the back because the same four bytes could also occur in the packed data.
  auto end_record = good.rfind("PK\x05\x06");
  ASSERT_NE(end_record, std::string::npos);
  auto directory = good.rfind("PK\x01\x02");
  ASSERT_NE(directory, std::string::npos);

  // Overwrites exactly as many bytes as it is given, so the offsets of the other fields stay
  // valid.
  auto with = [&](std::size_t at, std::string_view bytes) {
    std::string copy = good;
    copy.replace(at, bytes.size(), bytes);
    return copy;
  };
  // The offsets are those of the end record and the directory entry. Most oversized values stop at
  // 0x7FFFFFFF because all ones would give the ZIP64 error instead. The size over the limit is
  // 0x40000000, 1 GiB against a limit of 512 MiB, and the size that is too small is 16 bytes,
  // where inflate runs out of room.
  struct Case {
    const char* label;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"cut before the end record", good.substr(0, end_record), kDamaged},
      {"cut inside the data", good.substr(0, good.size() / 2), kDamaged},
      {"directory offset past the end", with(end_record + 16, std::string("\xFF\xFF\xFF\x7F", 4)), kDamaged},
      {"directory size past the end", with(end_record + 12, std::string("\xFF\xFF\xFF\x7F", 4)), kDamaged},
      {"more entries than the directory holds",
       readme_only.substr(0, readme_only.size() - 14) + std::string("\x09\x00\x09\x00", 4) + readme_only.substr(readme_only.size() - 10),
       kDamaged},
      {"local header offset past the end", with(directory + 42, std::string("\xFF\xFF\xFF\x7F", 4)), kDamaged},
      {"packed size past the directory", with(directory + 20, std::string("\xFF\xFF\xFF\x0F", 4)), kDamaged},
      {"name length past the directory", with(directory + 28, std::string("\xFF\xFF", 2)), kDamaged},
      {"wrong checksum", with(directory + 16, std::string("\x00\x00\x00\x00", 4)), kDamaged},
      {"declared size smaller than the content", with(directory + 24, std::string("\x10\x00\x00\x00", 4)), kDamaged},
      {"declared size over the limit", with(directory + 24, std::string("\x00\x00\x00\x40", 4)),
       "the installer in the update archive is too large"},
      {"encrypted entry", with(directory + 8, std::string("\x01\x00", 2)), "the update archive's installer is encrypted"},
      {"unknown method", with(directory + 10, std::string("\x0E\x00", 2)),
       "the update archive uses an unsupported compression method"},
      {"ZIP64 marker", with(directory + 24, std::string("\xFF\xFF\xFF\xFF", 4)), "ZIP64 update archives are not supported"},
      {"split archive", with(end_record + 4, std::string("\x01\x00", 2)), "multi-part update archives are not supported"},
  };
  for (const auto& c : cases) {
    // Adds the case's label to failures reported inside expect_refused, which would otherwise look
    // alike.
    SCOPED_TRACE(c.label);
    expect_refused(recognise_installer(bytes_of(c.bytes)), c.error);
  }
}

}  // namespace
}  // namespace qiro::self_update

/*
 * Runs the claim and the start-up sweep on real files in a temporary directory. One test puts each
 * road through the same scene, so all three must treat taken names and links alike; the other sets
 * similar names beside real leftovers. Comparing the folder's full set of names reveals stray
 * files as well as missing ones.
 */
#include "save_download_claim.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string_view>

#include "platform_http_test_server.h"

namespace qiro::save_download {
namespace {

namespace fs = std::filesystem;
using platform::testing::read_file;

class ClaimTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder); }

  fs::path write(const std::string& name, std::string_view bytes) {
    platform::testing::write_file(folder / name, bytes);
    return folder / name;
  }
  std::set<std::string> names() const {
    std::set<std::string> all;
    // Lists links under their own names, dangling ones included, and the set makes the result
    // independent of directory order.
    for (const auto& entry : fs::directory_iterator(folder)) all.insert(entry.path().filename());
    return all;
  }

  platform::testing::TemporaryDirectory temporary;
  // Built from temporary, so it has to stay declared after it.
  const fs::path folder = temporary.path() / "QiroDesk";
};

using Claim = int (*)(const fs::path&, const fs::path&);

// Every road: the hard link of the usual file systems, and the two for file systems without.
TEST_F(ClaimTest, EveryRoadTakesAFreeNameAndNeverReplacesOrFollowsATakenOne) {
  const std::pair<const char*, Claim> roads[] = {
      {"link", &claim_download_name}, {"rename", &claim_by_rename}, {"copy", &claim_by_copy}};
  // Makes four full chunks of 65536 bytes and a last one of 37856, so a partly filled buffer is
  // covered too.
  const std::string body(300000, 'b');  // more than one copy chunk
  for (const auto& [road, claim] : roads) {
    SCOPED_TRACE(road);
    // The road before left free.txt behind, which would make the next claim of that name fail with
    // EEXIST.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path taken = write("taken.txt", "someone's");
    // The target is never created, so an existence check that follows links would call this name
    // free.
    fs::create_symlink(folder / "target-of-link", folder / "dangling.txt");
    fs::create_symlink(taken, folder / "link-to-taken.txt");
    const fs::path temporary = write(".qiro-download-1.part", body);

    for (const char* name : {"taken.txt", "dangling.txt", "link-to-taken.txt"}) {
      // The same temporary file serves all the attempts, so a refusal must leave it in place.
      EXPECT_EQ(claim(temporary, folder / name), EEXIST) << name;
    }
    EXPECT_EQ(read_file(taken), "someone's");
    EXPECT_FALSE(fs::exists(folder / "target-of-link")) << "a dangling link was followed";
    EXPECT_EQ(read_file(temporary), body);

    ASSERT_EQ(claim(temporary, folder / "free.txt"), 0);
    EXPECT_EQ(read_file(folder / "free.txt"), body);
    // The temporary name is absent from this set, so a successful claim must also have removed it.
    EXPECT_EQ(names(), (std::set<std::string>{"dangling.txt", "free.txt", "link-to-taken.txt", "taken.txt"}));
  }
}

TEST_F(ClaimTest, StaleTemporaryFilesGoAtStartAndNothingElse) {
  write(".qiro-download-0123456789abcdef.part", "killed mid-download");
  write(".qiro-download-x.part", "");
  // This name has only the suffix and the next only the prefix; the sweep needs both to remove a
  // file.
  write("report.part", "the user's own");
  write(".qiro-download-keep.txt", "not a temporary file");
  write("report.pdf", "saved");
  EXPECT_EQ(remove_stale_download_parts(folder), 2u);
  EXPECT_EQ(names(), (std::set<std::string>{".qiro-download-keep.txt", "report.part", "report.pdf"}));
  EXPECT_EQ(remove_stale_download_parts(folder / "absent"), 0u);
}

}  // namespace
}  // namespace qiro::save_download

/*
 * Exercises the profile store on real files in a temporary folder, mostly through a file system
 * object that logs its calls and can be told to fail the next call of a chosen kind. Fixture tests
 * drive the store's public operations, then compare the file's bytes, the folder's entries or the
 * call log with what should be there. Some place a hand-made file first, to see how the store
 * treats content it did not write. The last two tests call the save function directly, without a
 * store.
 */
#include "notification_storage_profile_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>


#include "notification_storage_file_system_fake.h"
#include "notification_storage_profile_file_shapes.h"
#include "notification_storage_test_support.h"

namespace qiro::notification_storage {
namespace {

using test_support::file_bytes;
using test_support::put_file;
using test_support::sample_profile;
using Operation = FaultyFileSystem::Operation;

// What the store writes when it holds no profile and no active organisation. Comparisons with it
// are byte for byte, so key order, the absence of spaces and the final newline all count.
constexpr std::string_view kEmptyFile = "{\"version\":1,\"activeOrganizationId\":null,\"profiles\":[]}\n";

// The members depend on each other in declaration order: folder needs temp, path needs folder, and
// store needs path and files. Reordering them would use a member before it is built.
class ProfileStoreTest : public ::testing::Test {
 protected:
  // Nothing below the temporary folder is created here, so tests can see which folders and files
  // the store makes by itself.
  test_support::TemporaryFolder temp;
  std::filesystem::path folder = temp.path() / "data" / "com.qiro.desk";
  std::filesystem::path path = folder / "notification-profiles.json";
  std::shared_ptr<FaultyFileSystem> files = std::make_shared<FaultyFileSystem>();
  // Shares the files object with the tests, so a failure planned through files hits this store's
  // next matching call, and the log shows what the store did.
  FileNotificationProfileStore store{path, files};

  // A missing file yields a marker text instead of an access to an empty value, so a comparison
  // fails with a readable message.
  std::string bytes() { return file_bytes(path).value_or("<missing>"); }

  // The file as the writer would write this envelope.
  static std::string expected_file(std::optional<std::string> active, std::vector<NotificationProfile> profiles) {
    // Builds the text with the writer itself, so a comparison with it shows which data was saved
    // and in which order, not that the format is right. The literal texts in kEmptyFile and the
    // logo test pin the format.
    return write_profiles_file({kProfilesEnvelopeVersion, std::move(active), std::move(profiles)}).value();
  }

  // Each identifier is a save of its own, in the order given, so two identifiers leave two
  // temporary files in the call log.
  void upsert_all(std::initializer_list<const char*> ids) {
    for (const char* id : ids) ASSERT_OK(store.upsert_profile(sample_profile(id)));
  }

  // Reads the call log, not the folder, because a successful save has already renamed its
  // temporary file away. The order is that of the calls, and the count tells how many saves got as
  // far as creating a file.
  std::vector<std::filesystem::path> temporary_paths() {
    std::vector<std::filesystem::path> created;
    for (const auto& call : files->calls())
      if (call.operation == Operation::CreateNew) created.push_back(call.path);
    return created;
  }
};

TEST_F(ProfileStoreTest, ReadsAMissingFileAsTheEmptyListAndCreatesNothing) {
  auto listed = store.list_profiles();
  ASSERT_OK(listed);
  EXPECT_TRUE(listed.value().empty());
  auto active = store.read_active_organization();
  ASSERT_OK(active);
  EXPECT_FALSE(active.value());
  // Looks at the topmost folder the store would need, so a read that created only the parents
  // would be caught too.
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "data"));
}

// Clearing needs no listed profile, so it succeeds without a file and creates both the folder and
// the file.
TEST_F(ProfileStoreTest, ClearingTheActiveOrganizationWritesTheEmptyFile) {
  ASSERT_OK(store.set_active_organization(std::nullopt));
  EXPECT_EQ(bytes(), kEmptyFile);
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: a folder's 040700 becomes 0700,
  // and a regular file's 0100600 becomes 0600. Both give access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ProfileStoreTest, SettingAnUnlistedActiveOrganizationFailsAndCreatesNothing) {
  EXPECT_ERROR_TEXT(store.set_active_organization("example.com"), "Organization profile not found");
  // This identifier is not listed either, yet the error is about its form: the upper-case letter
  // is judged before the list is searched.
  EXPECT_ERROR_TEXT(store.set_active_organization("Example.com"), "invalid Organization ID");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ProfileStoreTest, FirstUpsertCreatesTheFileWithThatProfile) {
  ASSERT_OK(store.upsert_profile(sample_profile("example.com")));
  // The first profile does not become the active organisation by itself; that takes a separate
  // call.
  EXPECT_EQ(bytes(), expected_file(std::nullopt, {sample_profile("example.com")}));
}

// The changed profile is the first of three, so a store that removed and appended it would write
// b, c, a and fail the comparison.
TEST_F(ProfileStoreTest, UpsertReplacesInPlaceAndKeepsTheActiveOrganization) {
  upsert_all({"a.example", "b.example", "c.example"});
  ASSERT_OK(store.set_active_organization("b.example"));

  auto changed = sample_profile("a.example", true);
  changed.title = "Renamed";
  ASSERT_OK(store.upsert_profile(changed));
  EXPECT_EQ(bytes(), expected_file("b.example", {changed, sample_profile("b.example"), sample_profile("c.example")}));
  auto listed = store.list_profiles();
  ASSERT_OK(listed);
  EXPECT_EQ(listed.value()[0], changed);
}

// An envelope whose active organisation is not in its list is refused when saved, so removing the
// profile and clearing the active entry have to happen together. The first deletion shows that
// removing another profile leaves the active one set.
TEST_F(ProfileStoreTest, DeletingTheActiveOrganizationClearsItInTheSameWrite) {
  upsert_all({"a.example", "b.example"});
  ASSERT_OK(store.set_active_organization("b.example"));

  ASSERT_OK(store.delete_profile("a.example"));
  EXPECT_EQ(bytes(), expected_file("b.example", {sample_profile("b.example")}));
  ASSERT_OK(store.delete_profile("b.example"));
  EXPECT_EQ(bytes(), kEmptyFile);
}

TEST_F(ProfileStoreTest, DeletingAnUnknownOrganizationLeavesTheFileByteForByte) {
  upsert_all({"a.example"});
  const std::string before = bytes();
  EXPECT_ERROR_TEXT(store.delete_profile("b.example"), "Organization profile not found");
  EXPECT_ERROR_TEXT(store.delete_profile("B.example"), "invalid Organization ID");
  EXPECT_EQ(bytes(), before);
}

TEST_F(ProfileStoreTest, WritesAMissingLogoAsNullAndReadsItBackAsNone) {
  upsert_all({"a.example"});
  // The key is written with null and not left out. The comma in the searched text shows that
  // another field follows it.
  EXPECT_NE(bytes().find("\"logoUrl\":null,"), std::string::npos);
  EXPECT_EQ(bytes().back(), '\n');
  auto listed = store.list_profiles();
  ASSERT_OK(listed);
  EXPECT_FALSE(listed.value()[0].logo_url);
}

TEST_F(ProfileStoreTest, ACorruptFileFailsEveryOperationAndIsNeverRepaired) {
  const std::string good = expected_file(std::nullopt, {sample_profile("a.example")});
  // In order: an unknown key, a repeated key, a version above the 16-bit limit of 65535, a
  // negative one, one written as a fraction, text after the end, a file cut in half, a byte that
  // is not UTF-8, and a file with no bytes. The last differs from a missing file, which reads as
  // the empty list.
  const std::string corrupt[] = {
      R"({"version":1,"activeOrganizationId":null,"profiles":[],"x":1})",
      R"({"version":1,"version":1,"activeOrganizationId":null,"profiles":[]})",
      R"({"version":70000,"activeOrganizationId":null,"profiles":[]})",
      R"({"version":-1,"activeOrganizationId":null,"profiles":[]})",
      R"({"version":1.0,"activeOrganizationId":null,"profiles":[]})",
      good + "x",
      good.substr(0, good.size() / 2),
      "{\"version\":1,\"activeOrganizationId\":\"\xff\",\"profiles\":[]}",
      expected_file(std::nullopt, {}).substr(0, 0),
  };
  for (const auto& text : corrupt) {
    put_file(path, text);
    const std::string text_name = ::testing::PrintToString(text);
    EXPECT_ERROR_TEXT(store.list_profiles(), "notification profile storage is corrupt") << text_name;
    EXPECT_ERROR_TEXT(store.read_active_organization(), "notification profile storage is corrupt") << text_name;
    // The writing operations have to read the file first and stop there. Even clearing the active
    // organisation, which needs nothing from the old content, must not replace a corrupt file.
    EXPECT_ERROR_TEXT(store.upsert_profile(sample_profile("b.example")), "notification profile storage is corrupt");
    EXPECT_ERROR_TEXT(store.delete_profile("a.example"), "notification profile storage is corrupt");
    EXPECT_ERROR_TEXT(store.set_active_organization(std::nullopt), "notification profile storage is corrupt");
    // Checked after all five operations, so a repair by any of them would show.
    EXPECT_EQ(bytes(), text) << text_name;
  }
}

// Version 2 fits the number type and the rest is well formed, so the reader can tell this apart
// from damage. Writes are refused as well, which keeps a file of another version from being
// overwritten.
TEST_F(ProfileStoreTest, AnotherVersionIsUnsupportedNotCorrupt) {
  put_file(path, R"({"version":2,"activeOrganizationId":null,"profiles":[]})");
  EXPECT_ERROR_TEXT(store.list_profiles(), "unsupported notification profile envelope version");
  EXPECT_ERROR_TEXT(store.set_active_organization(std::nullopt), "unsupported notification profile envelope version");
}

// Both files are put in place without the store, so the checks made on saving never saw them. A
// repeated organisation counts as corruption, while too many background profiles keep their own
// message.
TEST_F(ProfileStoreTest, AHandEditedFileIsJudgedByTheEnvelopeRuleOnRead) {
  put_file(path, expected_file(std::nullopt, {sample_profile("a.example"), sample_profile("a.example")}));
  EXPECT_ERROR_TEXT(store.list_profiles(), "notification profile storage is corrupt");

  std::vector<NotificationProfile> many;
  // Runs from o0 to o20, which makes 21 enabled profiles, one over the limit.
  for (int i = 0; i < 21; ++i) many.push_back(sample_profile("o" + std::to_string(i) + ".example", true));
  // The lambda joins the profiles' JSON with commas, leaving the comma out while the joined text
  // is still empty.
  put_file(path, R"({"version":1,"activeOrganizationId":null,"profiles":[)" + [&] {
    std::string joined;
    for (const auto& p : many) joined += (joined.empty() ? "" : ",") + profile_to_json(p).dump();
    return joined;
  }() + "]}");
  EXPECT_ERROR_TEXT(store.list_profiles(), "at most 20 Organizations may be background-enabled");
  EXPECT_ERROR_TEXT(store.read_active_organization(), "at most 20 Organizations may be background-enabled");
}

// Files as large as the cap allows, made of values that cost the reader most: each gets the
// rules' outcome and is left as it is.
TEST_F(ProfileStoreTest, AFileFilledToTheCapGetsTheRulesOutcome) {
  for (const auto& shape : test_support::hostile_profile_files()) {
    put_file(path, shape.text);
    auto listed = store.list_profiles();
    // A shape carries either the error it must get or, without one, the number of profiles it must
    // yield.
    if (shape.refusal) {
      EXPECT_ERROR_TEXT(listed, profile_error(*shape.refusal).text) << shape.name;
    } else {
      ASSERT_OK(listed) << shape.name;
      EXPECT_EQ(listed.value().size(), shape.profiles) << shape.name;
      // Identifiers count from p0, so a list of 3 has to end in p2. This shows that the reader
      // reached the end and kept the order.
      EXPECT_EQ(listed.value().back().organization_id, "p" + std::to_string(shape.profiles - 1)) << shape.name;
    }
    EXPECT_EQ(std::filesystem::file_size(path), shape.text.size()) << shape.name;
  }
}

// A write that would take the file over the cap, which every read refuses, is refused instead,
// and what the file held stays readable.
TEST_F(ProfileStoreTest, AWriteThatWouldPassTheCapIsRefusedAndTheFileKept) {
  const auto full = test_support::profile_file_shape("distinct valid profiles");
  put_file(path, full.text);
  const std::string refusal = "notification profile storage failed: the profile file would be larger than 4 MiB";
  EXPECT_ERROR_TEXT(store.upsert_profile(sample_profile("one-more.example")), refusal);
  EXPECT_EQ(bytes(), full.text);
  // The size is judged before a temporary file is created. The file put in place above does not
  // appear in the log, since put_file does not go through the files object.
  EXPECT_TRUE(temporary_paths().empty());
  auto listed = store.list_profiles();
  ASSERT_OK(listed);
  EXPECT_EQ(listed.value().size(), full.profiles);
}

// Fills the limit with o0 to o19, then tries one more.
TEST_F(ProfileStoreTest, TheTwentyFirstBackgroundProfileIsRefusedAndNothingIsWritten) {
  for (int i = 0; i < 20; ++i) ASSERT_OK(store.upsert_profile(sample_profile("o" + std::to_string(i) + ".example", true)));
  const std::string before = bytes();
  EXPECT_ERROR_TEXT(store.upsert_profile(sample_profile("o20.example", true)),
                    "at most 20 Organizations may be background-enabled");
  EXPECT_EQ(bytes(), before);
  // The same organisation is accepted with background work off, so the limit counts enabled
  // profiles and not all profiles.
  ASSERT_OK(store.upsert_profile(sample_profile("o20.example", false)));
}

TEST_F(ProfileStoreTest, AnInvalidProfileIsRefusedBeforeTheFileIsRead) {
  auto bad = sample_profile("a.example");
  // An origin has no path, so the "/v1" makes this one invalid.
  bad.api_origin = "https://api.example/v1";
  EXPECT_ERROR_TEXT(store.upsert_profile(bad), "invalid secure origin: apiOrigin");
  // The log is empty: the profile is judged before any file access, so its error does not depend
  // on the state of the file.
  EXPECT_TRUE(files->calls().empty());
}

TEST_F(ProfileStoreTest, EveryWriteSavesEvenWhenNothingChanged) {
  upsert_all({"a.example"});
  ASSERT_OK(store.set_active_organization("a.example"));
  ASSERT_OK(store.set_active_organization("a.example"));
  // One upsert and two identical calls to set the active organisation make three saves. Skipping
  // the repeated one would give 2.
  EXPECT_EQ(temporary_paths().size(), 3u);
}

TEST_F(ProfileStoreTest, NamesEachTemporaryFileBesideTheTargetWithPidAndCounter) {
  upsert_all({"a.example", "b.example"});
  auto created = temporary_paths();
  ASSERT_EQ(created.size(), 2u);
  const std::string prefix = ".notification-profiles.json." + std::to_string(::getpid()) + ".";
  for (const auto& temporary : created) {
    EXPECT_EQ(temporary.parent_path(), folder);
    const std::string name = temporary.filename();
    ASSERT_TRUE(name.starts_with(prefix)) << name;
    EXPECT_TRUE(name.ends_with(".tmp")) << name;
  }
  // ".<pid>.<counter>.<16 random hex digits>.tmp"
  auto parts = [&](const std::filesystem::path& p) {
    // With the prefix cut off, "7.0123456789abcdef.tmp" remains, 22 characters with the dot at
    // index 1. The counter is what precedes the dot, and the digits take 22 - 1 - 5 = 16
    // characters, where 5 covers that dot and ".tmp".
    std::string rest = p.filename().string().substr(prefix.size());
    const auto dot = rest.find('.');
    return std::pair{std::stoull(rest.substr(0, dot)), rest.substr(dot + 1, rest.size() - dot - 5)};
  };
  // Only the step of one is checked, not the starting value, so saves made earlier in the same
  // process do not matter.
  EXPECT_EQ(parts(created[1]).first, parts(created[0]).first + 1);
  for (const auto& temporary : created) EXPECT_EQ(parts(temporary).second.size(), 16u) << temporary;
  EXPECT_NE(parts(created[0]).second, parts(created[1]).second);
  EXPECT_EQ(temp.entries(folder), std::vector<std::string>{"notification-profiles.json"});

  EXPECT_EQ(profiles_temporary_path("/d/notification-profiles.json", 77, 0, "00ff"),
            std::filesystem::path("/d/.notification-profiles.json.77.0.00ff.tmp"));
  // The target's name here is a byte that is not valid UTF-8. The temporary name carries the usual
  // profile file name in its place.
  EXPECT_EQ(profiles_temporary_path("/d/\xff", 77, 3, "ab"), std::filesystem::path("/d/.notification-profiles.json.77.3.ab.tmp"));
}

TEST_F(ProfileStoreTest, AFailedStepLeavesTheOldFileAndNoTemporaryFile) {
  upsert_all({"a.example"});
  const std::string before = bytes();
  // The steps up to and including the rename, at each of which the old file must survive. The
  // folder sync is not among them, since it runs once the new file is in place.
  const Operation steps[] = {Operation::CreateNew, Operation::WriteAll, Operation::Sync, Operation::Close,
                             Operation::Rename};
  for (Operation step : steps) {
    // The step's number goes into the message, so the check below proves that this very failure
    // was reported and not one left from an earlier round.
    files->fail_next(step, "injected failure " + std::to_string(static_cast<int>(step)));
    EXPECT_ERROR_TEXT(store.upsert_profile(sample_profile("b.example")),
                      "notification profile storage failed: injected failure " + std::to_string(static_cast<int>(step)));
    EXPECT_EQ(bytes(), before) << static_cast<int>(step);
    EXPECT_EQ(temp.entries(folder), std::vector<std::string>{"notification-profiles.json"}) << static_cast<int>(step);
  }
  // None of the failures leaves the store unusable: the same profile now saves.
  ASSERT_OK(store.upsert_profile(sample_profile("b.example")));
}

TEST_F(ProfileStoreTest, FolderAndReadFailuresAreStorageErrors) {
  files->fail_next(Operation::CreateDirectories, "Permission denied");
  EXPECT_ERROR_TEXT(store.set_active_organization(std::nullopt), "notification profile storage failed: Permission denied");
  EXPECT_FALSE(std::filesystem::exists(path));

  files->fail_next(Operation::ReadFile, "Input/output error");
  EXPECT_ERROR_TEXT(store.list_profiles(), "notification profile storage failed: Input/output error");

  std::filesystem::create_directories(path);  // the target is a folder: the OS refuses to read it
  EXPECT_ERROR_TEXT(store.list_profiles(), "notification profile storage failed: Is a directory");
}

// The rename is done by the time the folder sync fails, so the caller gets an error although the
// new file is in place. An error from a save is therefore no proof that the old content remains.
TEST_F(ProfileStoreTest, AFailedFolderSyncIsReportedAfterTheMove) {
  files->fail_next(Operation::SyncDirectory, "No space left on device");
  EXPECT_ERROR_TEXT(store.upsert_profile(sample_profile("a.example")),
                    "notification profile storage failed: No space left on device");
  EXPECT_EQ(temp.entries(folder), std::vector<std::string>{"notification-profiles.json"});
}

TEST_F(ProfileStoreTest, LeftoversOfKilledSavesAreRemovedAtStartAndNothingElse) {
  upsert_all({"a.example"});
  const std::string before = bytes();
  // What saves of killed processes leave, this process's identifier among them.
  const std::vector<std::string> leftovers = {
      ".notification-profiles.json." + std::to_string(::getpid()) + ".0.tmp",
      ".notification-profiles.json." + std::to_string(::getpid()) + ".1.0123456789abcdef.tmp",
      ".notification-profiles.json.1.7.tmp"};
  for (const auto& name : leftovers) put_file(folder / name, "left by a crash");
  // Neither of these may go: the first ends in ".tmp" but lacks the profile file's prefix, the
  // second has the prefix but not the ending.
  put_file(folder / "other.tmp", "someone else's");
  put_file(folder / ".notification-profiles.json.keep", "not a temporary file");

  auto removed = remove_stale_profile_temporaries(*files, path);
  ASSERT_OK(removed);
  // The result is the number of files removed, here the three leftovers.
  EXPECT_EQ(removed.value(), leftovers.size());
  EXPECT_EQ(temp.entries(folder), (std::vector<std::string>{".notification-profiles.json.keep",
                                                           "notification-profiles.json", "other.tmp"}));
  EXPECT_EQ(bytes(), before);
  ASSERT_OK(store.upsert_profile(sample_profile("b.example")));

  // No folder yet: nothing to do, nothing created.
  auto none = remove_stale_profile_temporaries(*files, temp.path() / "absent" / "notification-profiles.json");
  ASSERT_OK(none);
  EXPECT_EQ(none.value(), 0u);
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "absent"));
}

// A file of the temporary's name that exists already is someone else's: the save fails and
// leaves it as it is.
TEST_F(ProfileStoreTest, ATemporaryNameTakenAlreadyFailsTheSaveAndIsLeftAlone) {
  upsert_all({"a.example"});
  const std::string before = bytes();
  // Injected, because the random part of the name keeps a test from placing a real file there
  // beforehand.
  files->fail_next(Operation::CreateNew, "File exists");
  EXPECT_ERROR_TEXT(store.upsert_profile(sample_profile("b.example")), "notification profile storage failed: File exists");
  EXPECT_EQ(bytes(), before);
  // A save that fails later removes its own temporary file. Here creation itself failed, so the
  // file is not the save's own and no removal may even be tried.
  for (const auto& call : files->calls()) EXPECT_NE(call.operation, Operation::Remove);
}

// Other profile files in the folder's place: refused at once with a clear error, left as they are.
TEST_F(ProfileStoreTest, OnlyARegularFileOfASaneSizeIsRead) {
  std::filesystem::create_directories(folder);
  // Opening a named pipe for reading normally waits for a writer, so a store that simply opened
  // the path would hang this test.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_ERROR_TEXT(store.list_profiles(), "notification profile storage failed: the profile file is not a regular file");
  EXPECT_ERROR_TEXT(store.upsert_profile(sample_profile("a.example")),
                    "notification profile storage failed: the profile file is not a regular file");
  EXPECT_TRUE(std::filesystem::is_fifo(path));
  // The pipe has to go first, or the next put_file would write into it and not into a regular
  // file.
  std::filesystem::remove(path);

  // One byte over the limit, the smallest size to be refused.
  put_file(path, std::string(kMaxProfileFileBytes + 1, ' '));
  EXPECT_ERROR_TEXT(store.read_active_organization(), "notification profile storage failed: the profile file is larger than 4 MiB");
  EXPECT_EQ(std::filesystem::file_size(path), kMaxProfileFileBytes + 1);

  // The limit itself still reads (white space around the value is allowed).
  std::string padded(kEmptyFile);
  // Pads with the difference, so the file is exactly as long as the limit.
  padded.append(kMaxProfileFileBytes - padded.size(), ' ');
  put_file(path, padded);
  auto listed = store.list_profiles();
  ASSERT_OK(listed);
  EXPECT_TRUE(listed.value().empty());
}

// Neither path leaves a folder to save into. The standard library gives "/" as its own parent
// path, so testing for an empty parent alone would let it through.
TEST(ProfileSaveTest, APathWithoutParentIsAStorageError) {
  auto files = posix_profile_file_system();
  EXPECT_ERROR_TEXT(save_profiles_envelope(*files, "/", {}), "notification profile storage failed: profile path has no parent");
  EXPECT_ERROR_TEXT(save_profiles_envelope(*files, "", {}), "notification profile storage failed: profile path has no parent");
}

// The active organisation is missing from the empty list. The folder does not exist either, yet
// the error names the envelope's fault and the log stays empty, so the rules are checked before
// the file system is used.
TEST(ProfileSaveTest, AnInvalidEnvelopeTouchesNothing) {
  auto files = std::make_shared<FaultyFileSystem>();
  NotificationProfilesEnvelope envelope;
  envelope.active_organization_id = "missing.example";
  EXPECT_ERROR_TEXT(save_profiles_envelope(*files, "/nonexistent/x.json", envelope), "Organization profile not found");
  EXPECT_TRUE(files->calls().empty());
}

}  // namespace
}  // namespace qiro::notification_storage

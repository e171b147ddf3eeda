// Its own program: a broken store lock stays broken for the life of the process.
#include <gtest/gtest.h>

#include <stdexcept>

#include "notification_storage_file_system_fake.h"
#include "notification_storage_profile_store.h"
#include "notification_storage_test_support.h"

namespace qiro::notification_storage {
namespace {

using test_support::sample_profile;

// A save that throws while it holds the store lock leaves the lock marked as broken. The test then
// shows that the mark belongs to the process and not to one store object, that it stops all three
// kinds of change, and that the file itself stays intact.
TEST(BrokenStoreLockTest, AFaultDuringAWriteRefusesLaterWritesButNotReads) {
  test_support::TemporaryFolder temp;
  const auto path = temp.path() / "notification-profiles.json";
  auto files = std::make_shared<FaultyFileSystem>();
  FileNotificationProfileStore store(path, files);
  ASSERT_OK(store.upsert_profile(sample_profile("a.example")));
  const std::string before = test_support::file_bytes(path).value();

  files->throw_next(FaultyFileSystem::Operation::WriteAll);
  EXPECT_THROW((void)store.upsert_profile(sample_profile("b.example")), std::runtime_error);
  // The unwinding save removed its temporary file.
  EXPECT_EQ(temp.entries(temp.path()), std::vector<std::string>{"notification-profiles.json"});

  // A new store with the real file system: no injected fault is left, so the refusals can only
  // come from the lock.
  FileNotificationProfileStore other_store(path, posix_profile_file_system());
  EXPECT_ERROR_TEXT(other_store.upsert_profile(sample_profile("c.example")), "notification profile storage is corrupt");
  EXPECT_ERROR_TEXT(other_store.delete_profile("a.example"), "notification profile storage is corrupt");
  EXPECT_ERROR_TEXT(other_store.set_active_organization(std::nullopt), "notification profile storage is corrupt");
  EXPECT_EQ(test_support::file_bytes(path).value(), before);

  // Reading still works and finds a.example alone, as b.example and c.example were never saved.
  auto listed = other_store.list_profiles();
  ASSERT_OK(listed);
  EXPECT_EQ(listed.value().size(), 1u);
}

}  // namespace
}  // namespace qiro::notification_storage

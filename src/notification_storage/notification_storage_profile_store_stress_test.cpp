// Many writers, a reader beside them and killed processes: slower than the unit tests, since
// every save is flushed to the disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "notification_storage_profile_store.h"
#include "notification_storage_test_support.h"

namespace qiro::notification_storage {
namespace {

using test_support::sample_profile;

class ProfileStoreStressTest : public ::testing::Test {
 protected:
  test_support::TemporaryFolder temp;
  std::filesystem::path folder = temp.path() / "com.qiro.desk";
  std::filesystem::path path = folder / "notification-profiles.json";
  FileNotificationProfileStore store{path, posix_profile_file_system()};

  void upsert_all(std::initializer_list<const char*> ids) {
    for (const char* id : ids) ASSERT_OK(store.upsert_profile(sample_profile(id)));
  }
};

TEST_F(ProfileStoreStressTest, EightThreadsUpsertingEightOrganizationsLeaveAllEight) {
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Each thread writes its organisation several times, so the writes interleave.
      FileNotificationProfileStore own_store(path, posix_profile_file_system());
      for (int round = 0; round < 10; ++round) {
        auto profile = sample_profile("org" + std::to_string(t) + ".example", round % 2 == 0);
        profile.title = "round " + std::to_string(round);
        if (!own_store.upsert_profile(profile).ok()) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);

  auto listed = store.list_profiles();
  ASSERT_OK(listed);
  ASSERT_EQ(listed.value().size(), 8u);
  std::set<std::string> ids;
  for (const auto& profile : listed.value()) {
    ids.insert(profile.organization_id);
    EXPECT_EQ(profile.title, "round 9");
  }
  EXPECT_EQ(ids.size(), 8u);
  EXPECT_EQ(temp.entries(folder), std::vector<std::string>{"notification-profiles.json"});
}

TEST_F(ProfileStoreStressTest, AReaderBesideWritersNeverSeesAPartialFile) {
  upsert_all({"seed.example"});
  std::atomic<bool> writing{true};
  std::atomic<int> reads{0}, bad_reads{0};
  std::thread reader([&] {
    FileNotificationProfileStore reading_store(path, posix_profile_file_system());
    while (writing) {
      auto listed = reading_store.list_profiles();
      if (!listed.ok() || listed.value().empty()) ++bad_reads;
      ++reads;
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      FileNotificationProfileStore own_store(path, posix_profile_file_system());
      const std::string id = "w" + std::to_string(t) + ".example";
      for (int round = 0; round < 30; ++round) {
        auto profile = sample_profile(id);
        profile.title = std::string(200 + round * 37 % 300, 'x');  // sizes vary, so a torn file would show
        (void)own_store.upsert_profile(profile);
        if (round % 3 == 0) (void)own_store.delete_profile(id);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  writing = false;
  reader.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(bad_reads, 0);
}

TEST_F(ProfileStoreStressTest, AProcessKilledDuringSavesAlwaysLeavesAFileThatParses) {
  upsert_all({"seed.example"});
  std::mt19937 random(std::random_device{}());
  constexpr int kRuns = 25;
  for (int run = 0; run < kRuns; ++run) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileNotificationProfileStore child_store(path, posix_profile_file_system());
      for (int round = 0;; ++round) {
        auto profile = sample_profile("o" + std::to_string(round % 30) + ".example");
        profile.title = std::string(100 + round % 900, 't');
        (void)child_store.upsert_profile(profile);
        if (round % 5 == 0) (void)child_store.delete_profile(profile.organization_id);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(500, 20000)(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto listed = store.list_profiles();
    ASSERT_OK(listed);
    EXPECT_FALSE(listed.value().empty()) << "run " << run;
  }
  // Each killed save may leave its temporary file behind; the target is always whole.
  for (const auto& name : temp.entries(folder))
    EXPECT_TRUE(name == "notification-profiles.json" || name.ends_with(".tmp")) << name;
}

}  // namespace
}  // namespace qiro::notification_storage

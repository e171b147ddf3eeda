// Many writers, a reader beside them and killed processes: slower than the unit tests, since
// every save is flushed to the disk.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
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

// Starts a process that runs `body` and never returns; in a new process-identifier space when
// asked, where it is process 1 every time, as in a sandbox that reuses identifiers. nullopt
// when the system refuses a new space.
std::optional<pid_t> start_process(bool reuse_pid_1, const std::function<void()>& body) {
  const long child = reuse_pid_1 ? ::syscall(SYS_clone, CLONE_NEWPID | SIGCHLD, nullptr, nullptr, nullptr, nullptr)
                                 : static_cast<long>(::fork());
  if (child < 0) return std::nullopt;
  if (child == 0) {
    body();
    ::_exit(0);
  }
  return static_cast<pid_t>(child);
}

// The shell's start (stale temporaries go) and then saves in a tight loop, as a page might.
[[noreturn]] void save_forever(const std::filesystem::path& path) {
  auto files = posix_profile_file_system();
  (void)remove_stale_profile_temporaries(*files, path);
  FileNotificationProfileStore child_store(path, files);
  for (int round = 0;; ++round) {
    auto profile = sample_profile("o" + std::to_string(round % 30) + ".example");
    profile.title = std::string(100 + round % 900, 't');
    (void)child_store.upsert_profile(profile);
    if (round % 5 == 0) (void)child_store.delete_profile(profile.organization_id);
  }
}

TEST_F(ProfileStoreStressTest, KilledSavesLeaveAWholeFileAndNoTemporaryFile) {
  upsert_all({"seed.example"});
  std::mt19937 random(std::random_device{}());
  constexpr int kRuns = 300;
  int reused = 0, parsed = 0;
  std::size_t leftovers_seen = 0, leftovers_of_pid_1 = 0;
  for (int run = 0; run < kRuns; ++run) {
    // Every other child is process 1 of a space of its own: the same identifier again and again.
    bool own_space = run % 2 == 1;
    auto child = start_process(own_space, [&] { save_forever(path); });
    if (!child && own_space) {
      own_space = false;
      child = start_process(false, [&] { save_forever(path); });
    }
    ASSERT_TRUE(child);
    if (own_space) ++reused;
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 15000)(random)));
    ASSERT_EQ(kill(*child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(*child, &status, 0), *child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run;

    auto listed = store.list_profiles();
    ASSERT_OK(listed) << "run " << run;
    ++parsed;
    for (const auto& name : temp.entries(folder)) {
      leftovers_seen += name.ends_with(".tmp") ? 1 : 0;
      leftovers_of_pid_1 += name.starts_with(".notification-profiles.json.1.") ? 1 : 0;
    }
  }
  // The next start clears what the last kill left.
  auto files = posix_profile_file_system();
  ASSERT_OK(remove_stale_profile_temporaries(*files, path));
  EXPECT_EQ(temp.entries(folder), std::vector<std::string>{"notification-profiles.json"});
  EXPECT_EQ(parsed, kRuns);
  std::cout << "killed " << kRuns << " saving processes (" << reused << " as a reused process 1); "
            << leftovers_seen << " temporary files seen between kills (" << leftovers_of_pid_1
            << " of process 1), each removed at the next start; left: "
            << (temp.entries(folder).size() - 1) << "\n";
}

// Two processes' read-modify-write cycles: the folder lock keeps every update.
TEST_F(ProfileStoreStressTest, TwoProcessesWritingAtOnceLoseNoUpdate) {
  constexpr int kPerWriter = 150;
  std::vector<pid_t> writers;
  for (int w = 0; w < 2; ++w) {
    auto child = start_process(false, [&, w] {
      FileNotificationProfileStore own_store(path, posix_profile_file_system());
      int failures = 0;
      for (int i = 0; i < kPerWriter; ++i)
        if (!own_store.upsert_profile(sample_profile("w" + std::to_string(w) + "-" + std::to_string(i) + ".example")))
          ++failures;
      ::_exit(failures == 0 ? 0 : 1);
    });
    ASSERT_TRUE(child);
    writers.push_back(*child);
  }
  for (pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto listed = store.list_profiles();
  ASSERT_OK(listed);
  EXPECT_EQ(listed.value().size(), 2u * kPerWriter);
}

}  // namespace
}  // namespace qiro::notification_storage

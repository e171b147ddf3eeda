/*
 * Runs real guards against a fresh temporary folder: one guard claims first on the test's thread,
 * and a later one claims from a std::async thread or from the same thread. A first guard hears of
 * later launches only while its GLib main context is iterated, so the tests turn that context with
 * spin_until before they wait on a future. One test forks a process that holds the lock without a
 * socket, and another leaves a plain file where the socket belongs. The last test checks the
 * choice of folder alone and restores the environment variable it changes.
 */
#include "platform_single_instance_linux.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform_temporary_directory.h"

namespace qiro::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LinuxSingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only named here, not created: the first test checks the mode of a folder the guard makes
    // itself, and tests that need a given mode create it beforehand.
    folder_ = root_ / "run";
  }

  [[nodiscard]] std::unique_ptr<LinuxSingleInstanceGuard> guard() const {
    return std::make_unique<LinuxSingleInstanceGuard>(folder_ / "com.qiro.test.lock", folder_ / "com.qiro.test.socket");
  }

  // Runs the main context until the condition holds or the time is up.
  static bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
    // The iteration does not block (FALSE), so the condition and the deadline are looked at again
    // about every millisecond even when no event arrives.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE), std::this_thread::sleep_for(1ms);
    // Asked once more, so a condition met by the very last iteration still counts after the
    // deadline.
    return done();
  }

  const testing::TemporaryDirectory temporary_;
  // Must stay below temporary_: members are initialised in declaration order, and this one reads
  // its path.
  const fs::path root_ = temporary_.path();
  fs::path folder_;
};

TEST_F(LinuxSingleInstanceTest, FirstClaimHoldsAndLaterLaunchHandsOverItsPayload) {
  auto first = guard();
  std::vector<HandOver> received;
  auto role = first->claim("unused", [&](HandOver h) { received.push_back(std::move(h)); });
  ASSERT_TRUE(role.ok()) << role.error().text;
  EXPECT_EQ(role.value(), InstanceRole::First);

  struct stat status {};
  ASSERT_EQ(::stat(folder_.c_str(), &status), 0);
  // The mask strips the file-type bits, which st_mode carries beside the permissions.
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  const std::string payload = encode_hand_over("/work", std::vector<std::string>{"/usr/bin/qirodesk", "file.txt"});
  // The claim waits for the first guard to close the connection, so it needs its own thread; made
  // here, it would keep the main context from serving it. flock belongs to each open of the file,
  // so two guards in one process still compete.
  auto second = std::async(std::launch::async, [&] { return guard()->claim(payload, nullptr); });
  // Spin before get(): get() blocks this thread, and with it the loop that has to receive the
  // payload. The handler runs on this thread too, so the vector needs no lock.
  ASSERT_TRUE(spin_until([&] { return !received.empty(); }));
  auto second_role = second.get();
  ASSERT_TRUE(second_role.ok());
  EXPECT_EQ(second_role.value(), InstanceRole::HandedOver);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (HandOver{"/work", {"/usr/bin/qirodesk", "file.txt"}}));
}

TEST_F(LinuxSingleInstanceTest, MalformedPayloadIsDroppedAndTheNextOneArrives) {
  auto first = guard();
  int calls = 0;
  ASSERT_TRUE(first->claim("", [&](HandOver) { ++calls; }).ok());
  // The payload lacks its final NUL, so the receiver drops it. The sender still gets HandedOver,
  // because that role speaks of delivery and not of whether the payload could be decoded.
  auto bad = std::async(std::launch::async, [&] { return guard()->claim("no terminator", nullptr); });
  // The handler must stay silent for this payload, so the finished future is the only sign to wait
  // for.
  ASSERT_TRUE(spin_until([&] { return bad.wait_for(0s) == std::future_status::ready; }));
  EXPECT_EQ(bad.get().value(), InstanceRole::HandedOver);
  // The explicit length of 3 keeps the NUL; built from the bare literal, the text would end after
  // "|q".
  auto good = std::async(std::launch::async, [&] { return guard()->claim(std::string("|q\0", 3), nullptr); });
  ASSERT_TRUE(spin_until([&] { return calls == 1; }));
  EXPECT_EQ(good.get().value(), InstanceRole::HandedOver);
  EXPECT_EQ(calls, 1);
}

TEST_F(LinuxSingleInstanceTest, LockHeldWithoutListenerStartsAnIndependentInstance) {
  fs::create_directories(folder_);
  // create_directories is subject to the umask, so the mode is set outright to keep the guard from
  // refusing the folder.
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
  // A process that holds the lock but has not bound its socket yet.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    // The child opens the file itself and then pauses, so the lock lasts exactly as long as the
    // child does.
    int fd = ::open((folder_ / "com.qiro.test.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ::flock(fd, LOCK_EX);
    ::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char c;
  // Blocks until the child has written its byte, which it does after flock; without this the claim
  // below could take the lock first.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // No extra thread is needed, as nothing in this process has to answer the claim.
  auto role = guard()->claim(std::string("|q\0", 3), nullptr);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // Checked only after the child is killed and reaped: a failing ASSERT leaves the test at once
  // and would leave the child paused.
  ASSERT_TRUE(role.ok());
  EXPECT_EQ(role.value(), InstanceRole::Independent);

  // Once the holder is gone the kernel has dropped its lock: the next launch is first.
  auto next = guard();
  auto next_role = next->claim("", nullptr);
  ASSERT_TRUE(next_role.ok());
  EXPECT_EQ(next_role.value(), InstanceRole::First);
}

TEST_F(LinuxSingleInstanceTest, StaleSocketOfAKilledProcessIsReplaced) {
  fs::create_directories(folder_);
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
  // bind refuses a path that already exists, even a plain file, so First followed by a delivered
  // payload shows that the leftover was replaced.
  std::ofstream(folder_ / "com.qiro.test.socket") << "left over";
  auto first = guard();
  int calls = 0;
  ASSERT_EQ(first->claim("", [&](HandOver) { ++calls; }).value(), InstanceRole::First);
  auto second = std::async(std::launch::async, [&] { return guard()->claim(std::string("|q\0", 3), nullptr); });
  ASSERT_TRUE(spin_until([&] { return calls == 1; }));
  EXPECT_EQ(second.get().value(), InstanceRole::HandedOver);
}

TEST_F(LinuxSingleInstanceTest, RefusesAFolderOthersMayEnter) {
  fs::create_directories(folder_);
  // Mode 0750: read and enter rights for the group are enough for a refusal, without any right to
  // write.
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                  fs::perm_options::replace);
  auto role = guard()->claim("", nullptr);
  ASSERT_FALSE(role.ok());
  EXPECT_EQ(role.error().text, "the runtime folder may be entered by other users");
}

TEST(RuntimeFolder, PrefersTheXdgRuntimeFolder) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string restore = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(runtime_folder("com.qiro.desk"), fs::path("/run/user/1000"));
  ::setenv("XDG_RUNTIME_DIR", "relative/path", 1);
  auto fallback = runtime_folder("com.qiro.desk");
  ASSERT_TRUE(fallback);
  // The user number keeps the folders of different users apart under the shared temporary folder:
  // user 1000 gets com.qiro.desk-1000.
  EXPECT_EQ(fallback->filename(), "com.qiro.desk-" + std::to_string(::geteuid()));
  // A variable that was not set is removed again, since an empty value is not the same as none.
  if (saved) ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1); else ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace qiro::platform

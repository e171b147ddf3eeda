/*
 * Checks that tasks really overlap, that run_blocking hands back a value or nothing, and that
 * destruction drains the queue. Tasks report through atomics, which the tests poll up to a
 * deadline so that a failure cannot hang them.
 */
#include "host_task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace qiro::lib {
namespace {

using namespace std::chrono_literals;

// Each task waits until all three are inside. With fewer than three threads the first ones would
// time out after 2s, and met would stay below 3.
TEST(TaskRuntimeTest, TasksRunAtOnceUpToTheWorkerCount) {
  TaskRuntime runtime(TaskRuntime::Options{3, 1});
  std::mutex mutex;
  std::condition_variable arrived;
  int inside = 0;
  std::atomic<int> met{0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(runtime.spawn([&] {
      std::unique_lock lock(mutex);
      ++inside;
      arrived.notify_all();
      if (arrived.wait_for(lock, 2s, [&] { return inside == 3; })) ++met;
    }));
  }
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (met < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(met, 3);
}

TEST(TaskRuntimeTest, RunBlockingAnswersTheJobsValueOrNothingWhenItThrew) {
  TaskRuntime runtime;
  std::optional<std::string> value;
  // Starts with a value, so that the final nullopt must come from run_blocking.
  std::optional<int> failed = 1;
  std::atomic<bool> other_thread{false};
  std::atomic<bool> done{false};
  ASSERT_TRUE(runtime.spawn([&] {
    const auto task_thread = std::this_thread::get_id();
    value = runtime.run_blocking([&] {
      other_thread = std::this_thread::get_id() != task_thread;
      return std::string("kept");
    });
    failed = runtime.run_blocking([]() -> int { throw std::runtime_error("lost"); });
    // Set last: once the test thread sees it, value and failed are written and can be read.
    done = true;
  }));
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!done && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(done);
  EXPECT_EQ(value, "kept");
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(failed, std::nullopt);
}

TEST(TaskRuntimeTest, DestructionWaitsForQueuedTasks) {
  std::atomic<int> ran{0};
  {
    // One worker and 20 tasks of at least 1ms leave a queue behind when the scope ends.
    TaskRuntime runtime(TaskRuntime::Options{1, 1});
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(runtime.spawn([&] {
        std::this_thread::sleep_for(1ms);
        ++ran;
      }));
    }
  }
  EXPECT_EQ(ran, 20);
}

}  // namespace
}  // namespace qiro::lib

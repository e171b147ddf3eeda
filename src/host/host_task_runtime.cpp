/*
 * Runs tasks and blocking jobs on two separate asio thread pools, so that a task waiting for its
 * job never holds a thread the job needs.
 */
#include "host_task_runtime.h"

#include <algorithm>
#include <atomic>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace qiro::lib {

class TaskRuntime::Private {
 public:
  // A count of 0 becomes 1, since a pool without threads would never run its queue.
  explicit Private(Options options)
      : workers(std::max<std::size_t>(1, options.workers)),
        blocking(std::max<std::size_t>(1, options.blocking_threads)) {}

  std::atomic<bool> accepting{true};
  asio::thread_pool workers;
  asio::thread_pool blocking;
};

TaskRuntime::TaskRuntime(Options options) : private_(std::make_unique<Private>(options)) {}

TaskRuntime::~TaskRuntime() {
  // Cleared before the joins, so that tasks still running cannot queue new ones.
  private_->accepting = false;
  // Tasks wait for their blocking jobs, so the workers finish first.
  private_->workers.join();
  private_->blocking.join();
}

bool TaskRuntime::spawn(std::function<void()> task) {
  if (!private_->accepting) return false;
  asio::post(private_->workers, std::move(task));
  return true;
}

// Does not look at accepting: tasks that finish during shutdown still need their jobs.
bool TaskRuntime::post_blocking(std::function<void()> job) {
  asio::post(private_->blocking, std::move(job));
  return true;
}

}  // namespace qiro::lib

#pragma once
// The runtime of the asynchronous commands: worker threads for tasks, and a separate pool for
// blocking work (credential store, files) so a slow job never starves the tasks.

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace qiro::lib {

class TaskRuntime {
 public:
  struct Options {
    std::size_t workers = 4;
    std::size_t blocking_threads = 8;
  };

  explicit TaskRuntime(Options options);
  TaskRuntime() : TaskRuntime(Options{}) {}
  // Lets every queued task and job finish, then joins the threads.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Runs the task on a worker thread; each task runs on its own, several at once. False (and
  // the task is dropped unrun) once the runtime is shutting down.
  [[nodiscard]] bool spawn(std::function<void()> task);

  // From inside a task: runs the job on the blocking pool and waits for it. nullopt when the
  // job ended without a result: it threw, or the pool dropped it unrun.
  template <typename Job>
  [[nodiscard]] std::optional<std::invoke_result_t<Job&>> run_blocking(Job job) {
    using Value = std::invoke_result_t<Job&>;
    auto packaged = std::make_shared<std::packaged_task<Value()>>(std::move(job));
    std::future<Value> result = packaged->get_future();
    if (!post_blocking([packaged] { (*packaged)(); })) return std::nullopt;
    try {
      return result.get();
    } catch (...) {
      return std::nullopt;
    }
  }

 private:
  [[nodiscard]] bool post_blocking(std::function<void()> job);

  class Private;
  std::unique_ptr<Private> private_;
};

}  // namespace qiro::lib

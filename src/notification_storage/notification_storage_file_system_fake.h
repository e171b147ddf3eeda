/*
 * Every override passes through enter before it reaches the POSIX implementation: enter logs the
 * call and may use up the armed failure, and only a call that gets nothing injected goes on to the
 * disk. There is one slot for an armed failure, shared by fail_next and throw_next, so arming
 * again replaces what was there. The mutex covers the log and the slot but not the forwarded call,
 * so a thread waiting in lock_folder does not keep others from recording theirs.
 */
#pragma once
// For tests: the real file system with a record of the calls and a switch that makes the next
// call of one operation fail (with a given text) or throw (an unexpected fault).

#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "notification_storage_file_system.h"

namespace qiro::notification_storage {

class FaultyFileSystem final : public ProfileFileSystem {
 public:
  enum class Operation { ReadFile, LockFolder, ListFolder, CreateDirectories, CreateNew, WriteAll, Sync, Close, Rename, Remove, SyncDirectory };

  // Logged on entry, so a call that then fails or throws is in the list too. A rename is kept
  // under its source path alone.
  struct Call {
    Operation operation;
    std::filesystem::path path;  // empty for calls on an open file
  };

  // Works once: after fail_next(Operation::Rename, "x") the next rename answers "x" with kind Os,
  // and the one after it reaches the disk.
  void fail_next(Operation operation, std::string text) {
    std::lock_guard lock(mutex_);
    failure_ = Failure{operation, std::move(text), false};
  }
  // The exception leaves through the overridden method itself, so it tests the caller's handling
  // of exceptions rather than of error results.
  void throw_next(Operation operation) {
    std::lock_guard lock(mutex_);
    failure_ = Failure{operation, {}, true};
  }
  // A copy taken under the lock, so the caller can walk through it while other threads go on
  // adding calls.
  [[nodiscard]] std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  IoResult<std::optional<std::string>> read_file(const std::filesystem::path& path) override {
    if (auto failure = enter(Operation::ReadFile, path)) return *failure;
    return real_->read_file(path);
  }
  IoResult<std::optional<FileHandle>> lock_folder(const std::filesystem::path& folder) override {
    if (auto failure = enter(Operation::LockFolder, folder)) return *failure;
    return real_->lock_folder(folder);
  }
  IoResult<std::vector<std::string>> list_folder(const std::filesystem::path& folder) override {
    if (auto failure = enter(Operation::ListFolder, folder)) return *failure;
    return real_->list_folder(folder);
  }
  IoStatus create_directories(const std::filesystem::path& path) override {
    if (auto failure = enter(Operation::CreateDirectories, path)) return *failure;
    return real_->create_directories(path);
  }
  IoResult<FileHandle> create_new(const std::filesystem::path& path) override {
    if (auto failure = enter(Operation::CreateNew, path)) return *failure;
    return real_->create_new(path);
  }
  IoStatus write_all(FileHandle file, std::string_view bytes) override {
    if (auto failure = enter(Operation::WriteAll, {})) return *failure;
    return real_->write_all(file, bytes);
  }
  IoStatus sync(FileHandle file) override {
    if (auto failure = enter(Operation::Sync, {})) return *failure;
    return real_->sync(file);
  }
  IoStatus close(FileHandle file) override {
    if (auto failure = enter(Operation::Close, {})) {
      (void)real_->close(file);  // a failed close still releases the descriptor
      return *failure;
    }
    return real_->close(file);
  }
  IoStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (auto failure = enter(Operation::Rename, from)) return *failure;
    return real_->rename(from, to);
  }
  IoStatus remove(const std::filesystem::path& path) override {
    if (auto failure = enter(Operation::Remove, path)) return *failure;
    return real_->remove(path);
  }
  IoStatus sync_directory(const std::filesystem::path& path) override {
    if (auto failure = enter(Operation::SyncDirectory, path)) return *failure;
    return real_->sync_directory(path);
  }

 private:
  struct Failure {
    Operation operation;
    std::string text;
    // True throws; false answers an error carrying the text.
    bool fault;
  };

  // Records the call; answers the injected error when this call is the one to fail.
  std::optional<IoError> enter(Operation operation, const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    calls_.push_back({operation, path});
    // A call of another operation leaves the failure armed: with Sync armed, create_new and
    // write_all pass and the sync after them fails.
    if (!failure_ || failure_->operation != operation) return std::nullopt;
    // The slot is emptied before the throw or the return, so a retry of the same operation goes
    // through.
    Failure failure = *std::exchange(failure_, std::nullopt);
    if (failure.fault) throw std::runtime_error("injected fault");
    return IoError{IoErrorKind::Os, failure.text};
  }

  std::shared_ptr<ProfileFileSystem> real_ = posix_profile_file_system();
  // Mutable because calls() is const and still has to lock.
  mutable std::mutex mutex_;
  std::optional<Failure> failure_;
  std::vector<Call> calls_;
};

}  // namespace qiro::notification_storage

/*
 * Both operations go through record(), which notes the call and then answers with success or the
 * prepared failure. One mutex guards all state, and calls() returns a copy, so a test can look
 * while another thread uses the opener.
 */
#pragma once
// In-memory opener for unit tests: records what it was asked to open and can fail the next call.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform_file_opener.h"

namespace qiro::platform {

class FakeFileOpener final : public FileOpener {
 public:
  enum class Kind { File, Folder };
  struct Call {
    Kind kind;
    std::filesystem::path path;
    friend bool operator==(const Call&, const Call&) = default;
  };

  void fail_next_call(std::string text) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(text);
  }
  [[nodiscard]] std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  FileOpenerResult open_file(const std::filesystem::path& path) override { return record({Kind::File, path}); }
  FileOpenerResult show_folder(const std::filesystem::path& path) override { return record({Kind::Folder, path}); }

 private:
  FileOpenerResult record(Call call) {
    std::lock_guard lock(mutex_);
    // Stored before the failure is considered, so a call that fails is listed too.
    calls_.push_back(std::move(call));
    // The exchange empties failure_ while taking its text, so the call after this one succeeds
    // again.
    if (failure_) return base::Error<FileOpenerError>{FileOpenerError::Failed, *std::exchange(failure_, std::nullopt)};
    return FileOpened{};
  }

  mutable std::mutex mutex_;
  std::optional<std::string> failure_;
  std::vector<Call> calls_;
};

}  // namespace qiro::platform

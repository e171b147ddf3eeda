#pragma once
// In-memory installer for unit tests: Windows-like paths, payloads kept in memory, a switch to
// fail the next call, and a record of every call.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform_installer.h"

namespace qiro::platform {

class FakeInstaller final : public Installer {
 public:
  std::string system_program = R"(C:\Windows\System32\msiexec.exe)";
  std::string temporary_folder = R"(C:\Users\user\AppData\Local\Temp\qiro-update-1)";

  void fail_next(InstallerErrorKind kind, std::string text) {
    std::lock_guard lock(mutex_);
    next_failure_ = InstallerError{kind, std::move(text)};
  }
  // One line per call: "windows_installer_program", "write_payload <name>", "start <command
  // line>", "discard_payload <path>".
  [[nodiscard]] std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  [[nodiscard]] std::vector<InstallerStart> started() const {
    std::lock_guard lock(mutex_);
    return started_;
  }
  // Payloads written and not discarded, by path.
  [[nodiscard]] std::map<std::string, std::vector<std::uint8_t>> files() const {
    std::lock_guard lock(mutex_);
    return files_;
  }

  InstallerResult<std::string> windows_installer_program() override {
    std::lock_guard lock(mutex_);
    calls_.push_back("windows_installer_program");
    if (next_failure_) return *std::exchange(next_failure_, std::nullopt);
    return system_program;
  }
  InstallerResult<std::string> write_payload(std::string_view file_name, std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(mutex_);
    calls_.push_back("write_payload " + std::string(file_name));
    if (next_failure_) return *std::exchange(next_failure_, std::nullopt);
    std::string path = temporary_folder + "\\" + std::string(file_name);
    files_[path].assign(bytes.begin(), bytes.end());
    return path;
  }
  InstallerResult<std::monostate> start(const InstallerStart& start) override {
    std::lock_guard lock(mutex_);
    calls_.push_back("start " + start.command_line);
    if (next_failure_) return *std::exchange(next_failure_, std::nullopt);
    started_.push_back(start);
    return std::monostate{};
  }
  void discard_payload(const std::string& path) override {
    std::lock_guard lock(mutex_);
    calls_.push_back("discard_payload " + path);
    files_.erase(path);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<InstallerError> next_failure_;
  std::vector<std::string> calls_;
  std::vector<InstallerStart> started_;
  std::map<std::string, std::vector<std::uint8_t>> files_;
};

}  // namespace qiro::platform

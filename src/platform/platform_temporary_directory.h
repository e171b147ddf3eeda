#pragma once
// Test support: a fresh folder under the system's temporary folder, removed with everything in
// it. Errors throw, so that GoogleTest reports them as failures of the test that made it.

#include <filesystem>

namespace qiro::platform::testing {

class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qiro::platform::testing

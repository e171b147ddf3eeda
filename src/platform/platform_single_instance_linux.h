#pragma once
// The single-instance guard on Linux: flock on a lock file, and a Unix socket beside it on
// which the first process receives the hand-over payload of later launches. Both live in a
// folder that only this user may enter (mode 0700); a stale socket left by a killed process is
// removed while the lock is held (the kernel drops the lock of a dead process).

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform_single_instance.h"

namespace qiro::platform {

// $XDG_RUNTIME_DIR when it is an absolute path, else a folder of this user's own under the
// temporary folder named after the identifier. nullopt when neither can be formed.
[[nodiscard]] std::optional<std::filesystem::path> runtime_folder(std::string_view identifier);

class LinuxSingleInstanceGuard final : public SingleInstanceGuard {
 public:
  // The lock file and the socket must lie in the same folder; it is created with mode 0700
  // when missing, and refused when another user owns it or others may enter it.
  LinuxSingleInstanceGuard(std::filesystem::path lock_file, std::filesystem::path socket);
  ~LinuxSingleInstanceGuard() override;
  LinuxSingleInstanceGuard(const LinuxSingleInstanceGuard&) = delete;
  LinuxSingleInstanceGuard& operator=(const LinuxSingleInstanceGuard&) = delete;

  // First: the socket is watched on the thread-default GLib main context, which the event
  // loop runs. HandedOver: the payload was written and the first process closed the
  // connection (or did not within a second and a half).
  [[nodiscard]] PlatformResult<InstanceRole> claim(std::string_view payload, HandOverHandler handler) override;

 private:
  class Private;
  std::unique_ptr<Private> private_;
};

}  // namespace qiro::platform

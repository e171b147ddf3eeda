/*
 * Represents launch at login by the presence of one .desktop file: enabling writes it, disabling
 * unlinks it, and the query looks at the file system each time, so the object caches no state that
 * could go stale. The entry's text is composed and checked before the disk is touched, so refused
 * input leaves neither folder nor file behind. An empty folder path ends each operation before any
 * of this.
 */
#include "platform_autostart_linux.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace qiro::platform {

namespace {

namespace fs = std::filesystem;

// A newline in a name or path would end its line and turn the rest into a further key, so such
// text is refused, not escaped. The bytes are read as unsigned because UTF-8 bytes from 0x80 up
// could otherwise be negative and pass for values below 0x20.
bool has_control_character(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// One argument of Exec: quoted, with the characters the entry format reserves inside quotes
// escaped, then the string escape of key files applied to backslashes; "%" is doubled so it
// is not read as a field code.
std::string exec_argument(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // Second layer: the path /a$b was quoted above as "/a\$b" and becomes "/a\\$b" here. One
  // backslash in the path ends up as four.
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '%') escaped += "%%";
    else escaped += c;
  }
  return escaped;
}

std::string errno_text(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

std::optional<fs::path> default_autostart_folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && fs::path(config).is_absolute()) return fs::path(config) / "autostart";
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::path(home).is_absolute()) return fs::path(home) / ".config" / "autostart";
  return std::nullopt;
}

PlatformResult<std::string> autostart_entry(std::string_view name, const fs::path& executable) {
  if (has_control_character(name) || has_control_character(executable.native()) || !executable.is_absolute()) {
    return platform_error(PlatformError::InvalidInput, "the executable cannot be named in an autostart entry");
  }
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  entry += "Name=" + std::string(name) + "\n";
  entry += "Exec=" + exec_argument(executable.native()) + "\n";
  entry += "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
  return entry;
}

// The entry path is built from the member because the parameter has already been moved from; this
// relies on folder_ being declared before entry_. The suffix is appended as text since an
// identifier may itself contain dots.
LinuxLaunchAtLogin::LinuxLaunchAtLogin(fs::path folder, std::string_view identifier, std::string name,
                                       fs::path executable)
    : folder_(std::move(folder)),
      entry_(folder_ / (std::string(identifier) + ".desktop")),
      name_(std::move(name)),
      executable_(std::move(executable)) {}

namespace {

base::Error<PlatformError> no_folder() {
  return platform_error(PlatformError::Unavailable, "no autostart folder: neither XDG_CONFIG_HOME nor HOME is set");
}

}  // namespace

PlatformResult<Done> LinuxLaunchAtLogin::enable() {
  if (folder_.empty()) return no_folder();
  auto entry = autostart_entry(name_, executable_);
  if (!entry) return entry.error();
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) return platform_error(PlatformError::Failed, "cannot create the autostart folder: " + error.message());

  // Written beside the entry and renamed over it, so a reader never sees half a file.
  fs::path temporary = entry_;
  // The process id keeps two processes that enable at the same time from writing into one
  // temporary file.
  temporary += ".tmp-" + std::to_string(::getpid());
  // O_TRUNC discards what an interrupted run may have left under this name, and O_NOFOLLOW makes
  // the open fail if the name is a symbolic link.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return platform_error(PlatformError::Failed, errno_text("cannot write the autostart entry", errno));
  std::string_view left = entry.value();
  bool written = true;
  // A write may take only part of the text, so the loop drops what was accepted and goes on with
  // the rest; an interrupted call is repeated.
  while (!left.empty()) {
    const ssize_t n = ::write(fd, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  const int saved = errno;
  // The data is flushed before the rename, so that after a crash the final name does not stand for
  // contents that never reached the disk.
  const bool synced = written && ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || ::rename(temporary.c_str(), entry_.c_str()) != 0) {
    const int failure = written ? errno : saved;
    ::unlink(temporary.c_str());
    return platform_error(PlatformError::Failed, errno_text("cannot write the autostart entry", failure));
  }
  return Done{};
}

PlatformResult<Done> LinuxLaunchAtLogin::disable() {
  if (folder_.empty()) return no_folder();
  if (::unlink(entry_.c_str()) != 0 && errno != ENOENT) {
    return platform_error(PlatformError::Failed, errno_text("cannot remove the autostart entry", errno));
  }
  return Done{};
}

PlatformResult<bool> LinuxLaunchAtLogin::is_enabled() {
  if (folder_.empty()) return no_folder();
  std::error_code error;
  // The link itself is examined, not its target, so a symbolic link in the entry's place counts as
  // not enabled. A missing entry or folder is the answer false, not an error.
  const auto status = fs::symlink_status(entry_, error);
  if (error && error != std::errc::no_such_file_or_directory) {
    return platform_error(PlatformError::Failed, "cannot read the autostart entry: " + error.message());
  }
  return fs::is_regular_file(status);
}

}  // namespace qiro::platform

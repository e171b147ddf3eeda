/*
 * Carries out the file operations of the profile store with direct POSIX calls and answers a
 * failed call as an error value. The writing methods are single steps that a caller can join to
 * replace a file: lock the folder, create a new file, write, sync, close, rename, then sync the
 * directory. The object keeps no state. lock_folder and create_new hand an open descriptor to the
 * caller, who must close it, while the other methods that open something close it themselves.
 */
#include "notification_storage_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

namespace qiro::notification_storage {

namespace {

// The one place errno becomes an error value.
IoError os_error(int error_number) { return {IoErrorKind::Os, std::system_category().message(error_number)}; }

IoStatus done() { return std::monostate{}; }

// Examines the open descriptor rather than the path, so the checks and the read concern the same
// file even if the name is replaced meanwhile. The caller keeps ownership of fd.
IoResult<std::optional<std::string>> read_regular_file(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return os_error(errno);
  // Opening a directory read-only succeeds, so it has to be refused here.
  if (S_ISDIR(info.st_mode)) return os_error(EISDIR);
  if (!S_ISREG(info.st_mode)) return IoError{IoErrorKind::Other, "the profile file is not a regular file"};
  const IoError too_large{IoErrorKind::Other, "the profile file is larger than " +
                                                  std::to_string(kMaxProfileFileBytes / (1024 * 1024)) + " MiB"};
  // Checked before the reserve, so that a huge file cannot cause a huge allocation. A file of
  // exactly the cap is accepted.
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxProfileFileBytes) return too_large;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  while (true) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return os_error(errno);
    if (got == 0) break;
    // The text can pass the cap by at most one chunk, 65536 bytes, before it is refused.
    bytes.append(chunk, static_cast<std::size_t>(got));
    // It may grow while it is read.
    if (bytes.size() > kMaxProfileFileBytes) return too_large;
  }
  return std::optional<std::string>(std::move(bytes));
}

class PosixProfileFileSystem final : public ProfileFileSystem {
 public:
  IoResult<std::optional<std::string>> read_file(const std::filesystem::path& path) override {
    // Non-blocking, so that a pipe or a device put in the file's place cannot hold the caller.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      // A missing file is a success with an empty optional, distinct from an empty file, which
      // gives an empty string.
      if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
      return os_error(errno);
    }
    auto answer = read_regular_file(fd);
    ::close(fd);
    return answer;
  }

  IoResult<std::optional<FileHandle>> lock_folder(const std::filesystem::path& folder) override {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return std::optional<FileHandle>();
      return os_error(errno);
    }
    // Waits until other holders let go. The lock lasts until the returned descriptor is closed,
    // and being on the folder it is not lost when a file inside is renamed.
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int error_number = errno;
      ::close(fd);
      return os_error(error_number);
    }
    return std::optional<FileHandle>(fd);
  }

  IoResult<std::vector<std::string>> list_folder(const std::filesystem::path& folder) override {
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
      if (errno == ENOENT) return names;
      return os_error(errno);
    }
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must start at zero.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    const int error_number = errno;
    ::closedir(listing);
    if (error_number != 0) return os_error(error_number);
    return names;
  }

  IoStatus create_directories(const std::filesystem::path& path) override {
    // Tries each prefix in turn: /a/b gives /, /a and /a/b. One that exists is accepted if it is a
    // directory, and keeps its mode.
    std::filesystem::path built;
    for (const auto& part : path) {
      built /= part;
      if (::mkdir(built.c_str(), 0700) == 0) continue;
      if (errno != EEXIST) return os_error(errno);
      struct stat info {};
      if (::stat(built.c_str(), &info) != 0) return os_error(errno);
      if (!S_ISDIR(info.st_mode)) return os_error(ENOTDIR);
    }
    return done();
  }

  IoResult<FileHandle> create_new(const std::filesystem::path& path) override {
    // O_EXCL makes this fail if the name is taken, so an existing file is never overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return os_error(errno);
    return fd;
  }

  IoStatus write_all(FileHandle file, std::string_view bytes) override {
    while (!bytes.empty()) {
      // A write may take only part: if 4 of 10 bytes are written, the loop goes on with the
      // remaining 6.
      ssize_t written = ::write(file, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return os_error(errno);
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return done();
  }

  IoStatus sync(FileHandle file) override {
    if (::fsync(file) != 0) return os_error(errno);
    return done();
  }

  IoStatus close(FileHandle file) override {
    if (::close(file) != 0) return os_error(errno);
    return done();
  }

  IoStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return os_error(errno);
    return done();
  }

  IoStatus remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0) return os_error(errno);
    return done();
  }

  IoStatus sync_directory(const std::filesystem::path& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return os_error(errno);
    // Syncing the folder makes a rename inside it last through a crash; syncing the file alone
    // does not cover its name.
    int result = ::fsync(fd);
    // Saved first, because close may change errno.
    int error_number = errno;
    ::close(fd);
    if (result != 0) return os_error(error_number);
    return done();
  }
};

}  // namespace

std::shared_ptr<ProfileFileSystem> posix_profile_file_system() { return std::make_shared<PosixProfileFileSystem>(); }

}  // namespace qiro::notification_storage

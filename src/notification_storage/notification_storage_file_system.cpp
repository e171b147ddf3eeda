#include "notification_storage_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qiro::notification_storage {

namespace {

// The one place errno becomes an error value.
IoError os_error(int error_number) { return {IoErrorKind::Os, std::system_category().message(error_number)}; }

IoStatus done() { return std::monostate{}; }

class PosixProfileFileSystem final : public ProfileFileSystem {
 public:
  IoResult<std::optional<std::string>> read_file(const std::filesystem::path& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
      return os_error(errno);
    }
    std::string bytes;
    char chunk[65536];
    while (true) {
      ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        int error_number = errno;
        ::close(fd);
        return os_error(error_number);
      }
      if (got == 0) break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return std::optional<std::string>(std::move(bytes));
  }

  IoStatus create_directories(const std::filesystem::path& path) override {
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
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return os_error(errno);
    return fd;
  }

  IoStatus write_all(FileHandle file, std::string_view bytes) override {
    while (!bytes.empty()) {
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
    int result = ::fsync(fd);
    int error_number = errno;
    ::close(fd);
    if (result != 0) return os_error(error_number);
    return done();
  }
};

}  // namespace

std::shared_ptr<ProfileFileSystem> posix_profile_file_system() { return std::make_shared<PosixProfileFileSystem>(); }

}  // namespace qiro::notification_storage

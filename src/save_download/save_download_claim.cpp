/*
 * Gives a finished download its final name through calls that themselves fail on an existing name,
 * so no gap opens between a check and the claim. Errors travel as errno values, and these steer
 * the fallback: the next road is tried only when the error says that the file system lacks the
 * current one, while EEXIST goes straight back to the caller. The sweep for leftovers stands apart
 * and goes by file name alone.
 */
#include "save_download_claim.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace qiro::save_download {

namespace {

// The file system has no hard links (FAT, exFAT, some network shares).
bool links_unsupported(int error) { return error == EPERM || error == EOPNOTSUPP || error == EMLINK; }

// Returns 0 at the end of the input, else the errno of the first failure. Calls interrupted by a
// signal are repeated, and a short write goes on where it stopped: with 65536 bytes read and 40000
// written, the next write offers 25536.
int copy_all(int from, int to) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(from, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t written = ::write(to, chunk + done, static_cast<std::size_t>(got - done));
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return errno;
      done += written;
    }
  }
}

}  // namespace

int claim_by_rename(const std::filesystem::path& temporary, const std::filesystem::path& candidate) {
  // Without the flag, rename would silently replace an existing file.
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno;
}

int claim_by_copy(const std::filesystem::path& temporary, const std::filesystem::path& candidate) {
  const int from = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (from < 0) return errno;
  // O_EXCL with O_CREAT fails on any existing name, a link included, and follows nothing.
  const int to = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (to < 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(from);
    return error;
  }
  int error = copy_all(from, to);
  ::close(from);
  // Closing can report a write error that was held back, so it counts as a failed copy, but an
  // earlier error is kept.
  if (::close(to) != 0 && error == 0) error = errno;
  if (error != 0) {
    // The name was ours, so removing the partial copy removes nothing of anyone else's.
    ::unlink(candidate.c_str());
    return error;
  }
  ::unlink(temporary.c_str());
  return 0;
}

int claim_download_name(const std::filesystem::path& temporary, const std::filesystem::path& candidate) {
  // Both names lead to the same file until the temporary one is removed, so the download is never
  // without a name.
  if (::link(temporary.c_str(), candidate.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return 0;
  }
  if (!links_unsupported(errno)) return errno;
  const int renamed = claim_by_rename(temporary, candidate);
  if (renamed != EINVAL && renamed != ENOSYS && renamed != EOPNOTSUPP) return renamed;
  return claim_by_copy(temporary, candidate);
}

std::size_t remove_stale_download_parts(const std::filesystem::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return 0;
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) continue;
    // With flag 0 a directory is refused, so a folder with a matching name stays and is not
    // counted.
    if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

}  // namespace qiro::save_download

#include "platform_single_instance_linux.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qiro::platform {

namespace {

namespace fs = std::filesystem;

// How long a launch waits for the first process to take its payload, and how long the first
// process waits for a connection to deliver one (a launch writes it at once).
constexpr int kSendTimeoutMs = 1500;
constexpr guint kReceiveTimeoutMs = 1000;
// Connections waiting for their payload at once; a new one pushes out the oldest, so idle
// connections can neither use up the process's descriptors nor keep a real launch out.
constexpr std::size_t kMostPendingConnections = 16;

std::string errno_text(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

PlatformResult<Done> ensure_private_folder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return platform_error(PlatformError::Failed, errno_text("cannot create the runtime folder", errno));
  }
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0) {
    return platform_error(PlatformError::Failed, errno_text("cannot read the runtime folder", errno));
  }
  if (!S_ISDIR(status.st_mode)) return platform_error(PlatformError::Failed, "the runtime folder is not a folder");
  if (status.st_uid != ::geteuid()) {
    return platform_error(PlatformError::Failed, "the runtime folder belongs to another user");
  }
  if ((status.st_mode & 077) != 0) {
    return platform_error(PlatformError::Failed, "the runtime folder may be entered by other users");
  }
  return Done{};
}

std::optional<sockaddr_un> socket_address(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.empty() || text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Writes the payload to the first process and waits until it has closed the connection.
InstanceRole hand_over(const sockaddr_un& address, std::string_view payload) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return InstanceRole::Independent;
  timeval timeout{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // The first process holds the lock but is not listening yet, or has just ended.
    return InstanceRole::Independent;
  }
  while (!payload.empty()) {
    const ssize_t written = ::send(fd.get(), payload.data(), payload.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return InstanceRole::Independent;
    payload.remove_prefix(static_cast<std::size_t>(written));
  }
  ::shutdown(fd.get(), SHUT_WR);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendTimeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watch{fd.get(), POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char ignored[64];
    const ssize_t got = ::recv(fd.get(), ignored, sizeof ignored, 0);
    if (got <= 0 && !(got < 0 && errno == EINTR)) break;
  }
  return InstanceRole::HandedOver;
}

}  // namespace

std::optional<fs::path> runtime_folder(std::string_view identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && fs::path(runtime).is_absolute()) return fs::path(runtime);
  const char* temporary = std::getenv("TMPDIR");
  fs::path base = temporary != nullptr && fs::path(temporary).is_absolute() ? fs::path(temporary) : fs::path("/tmp");
  if (identifier.empty()) return std::nullopt;
  return base / (std::string(identifier) + "-" + std::to_string(::geteuid()));
}

class LinuxSingleInstanceGuard::Private {
 public:
  struct Connection {
    Private* owner = nullptr;
    Fd fd;
    std::string received;
    guint watch = 0;
    guint timeout = 0;
  };

  Private(fs::path lock_file, fs::path socket) : lock_file_(std::move(lock_file)), socket_(std::move(socket)) {}

  ~Private() {
    if (listen_watch_ != 0) g_source_remove(listen_watch_);
    while (!connections_.empty()) drop(connections_.front().get());
    if (listening_.valid()) {
      listening_.reset();
      ::unlink(socket_.c_str());
    }
  }

  PlatformResult<InstanceRole> claim(std::string_view payload, HandOverHandler handler) {
    if (lock_file_.parent_path() != socket_.parent_path()) {
      return platform_error(PlatformError::InvalidInput, "the lock file and the socket must share a folder");
    }
    auto address = socket_address(socket_);
    if (!address) return platform_error(PlatformError::InvalidInput, "the socket path is too long");
    auto folder = ensure_private_folder(socket_.parent_path());
    if (!folder) return folder.error();

    lock_ = Fd(::open(lock_file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock_.valid()) return platform_error(PlatformError::Failed, errno_text("cannot open the lock file", errno));
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      lock_.reset();
      if (error != EWOULDBLOCK) return platform_error(PlatformError::Failed, errno_text("cannot lock", error));
      return hand_over(*address, payload);
    }

    // Holding the lock: any socket file is a leftover of a process that has ended.
    ::unlink(socket_.c_str());
    listening_ = Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listening_.valid()) return platform_error(PlatformError::Failed, errno_text("cannot create the socket", errno));
    if (::bind(listening_.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::listen(listening_.get(), 8) != 0) {
      const int error = errno;
      listening_.reset();
      return platform_error(PlatformError::Failed, errno_text("cannot listen on the socket", error));
    }
    handler_ = std::move(handler);
    listen_watch_ = g_unix_fd_add(listening_.get(), G_IO_IN, &Private::on_connection, this);
    return InstanceRole::First;
  }

 private:
  static gboolean on_connection(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<Private*>(data);
    for (;;) {
      Fd client(::accept4(self->listening_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!client.valid()) break;
      ucred peer{};
      socklen_t length = sizeof peer;
      // The folder already keeps other users out; the peer check holds even if it did not.
      if (::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
        continue;
      }
      auto connection = std::make_unique<Connection>();
      connection->owner = self;
      connection->fd = std::move(client);
      connection->watch =
          g_unix_fd_add(connection->fd.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                        &Private::on_readable, connection.get());
      connection->timeout = g_timeout_add(kReceiveTimeoutMs, &Private::on_timeout, connection.get());
      if (self->connections_.size() >= kMostPendingConnections) self->drop(self->connections_.front().get());
      Connection* accepted = connection.get();
      self->connections_.push_back(std::move(connection));
      // A launch has written its payload before it is accepted: take it now, before a flood
      // behind it can push the connection out.
      (void)on_readable(accepted->fd.get(), G_IO_IN, accepted);
    }
    return G_SOURCE_CONTINUE;
  }

  static gboolean on_readable(gint, GIOCondition, gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    Private* self = connection->owner;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(connection->fd.get(), buffer, sizeof buffer, 0);
      if (got > 0) {
        connection->received.append(buffer, static_cast<std::size_t>(got));
        if (connection->received.size() > kLongestHandOver) {
          self->drop(connection);
          return G_SOURCE_REMOVE;
        }
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
      break;  // end of the payload, or a broken connection
    }
    std::optional<HandOver> hand_over = decode_hand_over(connection->received);
    // Closing first lets the new launch end while this one shows its window.
    self->drop(connection);
    if (hand_over && self->handler_) self->handler_(std::move(*hand_over));
    return G_SOURCE_REMOVE;
  }

  static gboolean on_timeout(gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    connection->timeout = 0;
    connection->owner->drop(connection);
    return G_SOURCE_REMOVE;
  }

  // Closes the connection and forgets it; the caller's source, if any, is removed by the
  // caller's own return value, so only the other source is removed here.
  void drop(Connection* connection) {
    if (connection->timeout != 0) g_source_remove(connection->timeout);
    if (connection->watch != 0) {
      GSource* current = g_main_current_source();
      if (current == nullptr || g_source_get_id(current) != connection->watch) g_source_remove(connection->watch);
    }
    std::erase_if(connections_, [connection](const auto& c) { return c.get() == connection; });
  }

  fs::path lock_file_;
  fs::path socket_;
  Fd lock_;
  Fd listening_;
  guint listen_watch_ = 0;
  HandOverHandler handler_;
  std::vector<std::unique_ptr<Connection>> connections_;
};

LinuxSingleInstanceGuard::LinuxSingleInstanceGuard(std::filesystem::path lock_file, std::filesystem::path socket)
    : private_(std::make_unique<Private>(std::move(lock_file), std::move(socket))) {}

LinuxSingleInstanceGuard::~LinuxSingleInstanceGuard() = default;

PlatformResult<InstanceRole> LinuxSingleInstanceGuard::claim(std::string_view payload, HandOverHandler handler) {
  return private_->claim(payload, std::move(handler));
}

}  // namespace qiro::platform

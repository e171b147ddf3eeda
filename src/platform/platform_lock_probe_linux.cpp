/*
 * Finds the lock state by asking up to two D-Bus services in turn, logind first and then the
 * ScreenSaver. Each question goes through ask_locker, which takes a connection from a Bus, checks
 * that the service has an owner and then runs that service's own ask function. An empty
 * LockerAnswer means "go on to the next service", while Unknown is an answer and ends the search.
 * No lock state is kept between probes; the two connections are, each guarded by the mutex of its
 * Bus.
 */
#include "platform_lock_probe_linux.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform_gobject.h"

namespace qiro::platform {

namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";

constexpr const char* kLogindName = "org.freedesktop.login1";
// "auto" is the caller's own session, or else the user's graphical session.
constexpr const char* kLogindSessionPath = "/org/freedesktop/login1/session/auto";
constexpr const char* kLogindSessionInterface = "org.freedesktop.login1.Session";

constexpr const char* kScreenSaverName = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";

constexpr const char* kDefaultSystemSocket = "/run/dbus/system_bus_socket";

using ConnectionRef = GObjectRef<GDBusConnection>;

// The error_code overload keeps a missing or unreadable path from throwing; such a path simply
// counts as no socket.
bool socket_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_socket(path, error);
}

// The path is escaped because a comma or semicolon has a meaning of its own in a D-Bus address: a
// folder "a,b" goes in as "a%2Cb".
std::string unix_socket_address(const std::filesystem::path& path) {
  GCharRef escaped(g_dbus_address_escape_value(path.c_str()));
  return std::string("unix:path=") + escaped.get();
}

// One bus: a private connection (never the process-wide shared one, which ends the process
// when its bus goes away), made on first use and again after it closes.
class Bus {
 public:
  explicit Bus(std::optional<std::string> address) : address_(std::move(address)) {}

  // nullptr when the bus cannot be reached.
  ConnectionRef connection() {
    if (!address_) return nullptr;
    // Held while connecting too, so threads that probe at once wait for one connection instead of
    // each opening their own.
    std::lock_guard lock(mutex_);
    if (connection_ && g_dbus_connection_is_closed(connection_.get())) connection_.reset();
    if (!connection_) {
      auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
      GError* raw_error = nullptr;
      // A failed attempt leaves connection_ empty, so the next probe tries again.
      connection_.reset(g_dbus_connection_new_for_address_sync(address_->c_str(), flags, nullptr, nullptr, &raw_error));
      GErrorRef error(raw_error);
      if (!connection_) return nullptr;
      g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
    }
    // The caller gets a reference of its own, which keeps the connection alive after the lock is
    // released, even if another thread finds it closed and resets connection_.
    return ConnectionRef(static_cast<GDBusConnection*>(g_object_ref(connection_.get())));
  }

 private:
  std::optional<std::string> address_;
  std::mutex mutex_;
  ConnectionRef connection_;  // guarded by mutex_
};

// nullptr with the call failed (an error reply, a timeout, a closed connection).
GVariantRef call(GDBusConnection* connection, const char* name, const char* path, const char* interface,
                const char* method, GVariant* parameters, const char* reply_type, std::chrono::milliseconds timeout) {
  GError* raw_error = nullptr;
  // GDBus turns a reply of any type but reply_type into an error, so callers may unpack a non-null
  // reply without checking its outer type.
  GVariant* reply = g_dbus_connection_call_sync(connection, name, path, interface, method, parameters,
                                                G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                static_cast<gint>(timeout.count()), nullptr, &raw_error);
  GErrorRef error(raw_error);
  return GVariantRef(reply);
}

// What one locker service says: nullopt when it is not running, else its answer.
using LockerAnswer = std::optional<LockState>;

LockerAnswer ask_locker(Bus& bus, const char* service, std::chrono::milliseconds timeout,
                        LockerAnswer (*ask)(GDBusConnection*, std::chrono::milliseconds)) {
  ConnectionRef connection = bus.connection();
  if (!connection) return std::nullopt;
  // Asked of the bus itself, so a service that is only activatable is not started.
  GVariantRef owned = call(connection.get(), kBusName, kBusPath, kBusName, "NameHasOwner",
                          g_variant_new("(s)", service), "(b)", timeout);
  // The bus was reached but did not answer, so the service may well be running; nullopt here would
  // let a later step report Unlocked.
  if (!owned) return LockState::Unknown;
  gboolean has_owner = FALSE;
  g_variant_get(owned.get(), "(b)", &has_owner);
  if (!has_owner) return std::nullopt;
  // The second call gets the full timeout again: with 500 ms, one service can take about a second.
  return ask(connection.get(), timeout);
}

LockState from_flag(gboolean locked) { return locked ? LockState::Locked : LockState::Unlocked; }

LockerAnswer ask_logind(GDBusConnection* connection, std::chrono::milliseconds timeout) {
  GVariantRef reply = call(connection, kLogindName, kLogindSessionPath, "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", kLogindSessionInterface, "LockedHint"), "(v)", timeout);
  if (!reply) return LockState::Unknown;
  GVariant* raw_value = nullptr;
  // Unpacking "v" hands out a new reference to the inner value, which GVariantRef releases.
  g_variant_get(reply.get(), "(v)", &raw_value);
  GVariantRef value(raw_value);
  // The "(v)" reply type says nothing about what the variant holds, so the inner type is checked
  // before it is read as a boolean.
  if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) return LockState::Unknown;
  return from_flag(g_variant_get_boolean(value.get()));
}

LockerAnswer ask_screensaver(GDBusConnection* connection, std::chrono::milliseconds timeout) {
  GVariantRef reply =
      call(connection, kScreenSaverName, kScreenSaverPath, kScreenSaverName, "GetActive", nullptr, "(b)", timeout);
  if (!reply) return LockState::Unknown;
  gboolean active = FALSE;
  g_variant_get(reply.get(), "(b)", &active);
  return from_flag(active);
}

}  // namespace

LockProbeBuses LockProbeBuses::from_environment() {
  LockProbeBuses buses;
  // A variable set to empty counts as unset; a non-empty one is taken as it is, without looking
  // for its socket.
  if (const char* system = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); system != nullptr && *system != '\0') {
    buses.system_address = system;
  } else if (socket_exists(kDefaultSystemSocket)) {
    buses.system_address = unix_socket_address(kDefaultSystemSocket);
  }
  if (const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS"); session != nullptr && *session != '\0') {
    buses.session_address = session;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
    if (socket_exists(socket)) buses.session_address = unix_socket_address(socket);
  }
  return buses;
}

class LinuxLockStateProbe::Private {
 public:
  Private(LockProbeBuses buses, std::chrono::milliseconds timeout)
      : system(std::move(buses.system_address)), session(std::move(buses.session_address)), timeout(timeout) {}

  Bus system;
  Bus session;
  std::chrono::milliseconds timeout;
};

LinuxLockStateProbe::LinuxLockStateProbe(LockProbeBuses buses, std::chrono::milliseconds timeout)
    : private_(std::make_unique<Private>(std::move(buses), timeout)) {}

// Defaulted here, where Private is a complete type, because unique_ptr needs that to delete it.
LinuxLockStateProbe::~LinuxLockStateProbe() = default;

LockState LinuxLockStateProbe::probe_lock_state() {
  // The condition tests whether there is an answer, not whether it is Locked: Unknown from logind
  // returns here and the ScreenSaver is not asked.
  if (LockerAnswer logind = ask_locker(private_->system, kLogindName, private_->timeout, ask_logind)) return *logind;
  if (LockerAnswer screensaver = ask_locker(private_->session, kScreenSaverName, private_->timeout, ask_screensaver)) {
    return *screensaver;
  }
  // No locker runs, so nothing can lock the desktop.
  return LockState::Unlocked;
}

}  // namespace qiro::platform

#pragma once
// Test support: the panel's side of the tray protocol. A child process whose output lines a
// test reads (the stand-in watcher, a private bus daemon), and a D-Bus client that reads an
// indicator's properties and menu and clicks its items. Calls pump the default main context
// while they wait, so the indicator may live in the calling process itself.

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace qiro::platform::testing {

using namespace std::chrono_literals;

// Runs the default main context until `done` or the time is up.
template <typename Done>
bool pump_until(Done done, std::chrono::milliseconds limit = 5000ms) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

// A child process with this process's environment; its standard output is read line by line.
class LineProcess {
 public:
  explicit LineProcess(std::vector<std::string> argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    output_ = fds[0];
    fcntl(output_, F_SETFL, O_NONBLOCK);
  }
  ~LineProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  LineProcess(const LineProcess&) = delete;
  LineProcess& operator=(const LineProcess&) = delete;

  // The next whole line that starts with `prefix`; empty when none came in time.
  std::string wait_for_line(std::string_view prefix, std::chrono::milliseconds limit = 5000ms) {
    std::string found;
    pump_until(
        [&] {
          char chunk[512];
          ssize_t n;
          while ((n = read(output_, chunk, sizeof chunk)) > 0) buffer_.append(chunk, static_cast<std::size_t>(n));
          std::size_t end;
          while ((end = buffer_.find('\n')) != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            if (line.starts_with(prefix)) {
              found = line;
              return true;
            }
          }
          return false;
        },
        limit);
    return found;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffer_;
};

// A session bus of the test's own, made this process's session bus; so no other program's
// indicator meets the stand-in panel. Start it before anything connects to a session bus.
class PrivateSessionBus {
 public:
  PrivateSessionBus() : daemon_({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}) {
    address_ = daemon_.wait_for_line("unix:");
    if (!address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }
  [[nodiscard]] bool running() const { return !address_.empty(); }

 private:
  LineProcess daemon_;
  std::string address_;
};

// The stand-in panel watcher on the session bus of this process's environment.
class FakeWatcher {
 public:
  explicit FakeWatcher(const std::string& script) : process_({"/usr/bin/python3", script}) {
    ready_ = !process_.wait_for_line("ready").empty();
  }
  [[nodiscard]] bool ready() const { return ready_; }

  struct Item {
    std::string bus_name;
    std::string object_path;
  };
  // The next indicator that registers.
  std::optional<Item> wait_for_item(std::chrono::milliseconds limit = 10000ms) {
    std::istringstream line(process_.wait_for_line("item ", limit));
    std::string word;
    Item item;
    if (!(line >> word >> item.bus_name >> item.object_path)) return std::nullopt;
    return item;
  }

 private:
  LineProcess process_;
  bool ready_ = false;
};

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

struct ExportedMenuItem {
  std::int32_t id = 0;
  std::string type;  // "standard" or "separator"
  std::string label;
};

// Reads and clicks one exported indicator over a connection of its own.
class PanelClient {
 public:
  static constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
  static constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
  static constexpr int kCallTimeoutMs = 10000;

  PanelClient(std::string bus_name, std::string item_path)
      : bus_name_(std::move(bus_name)), item_path_(std::move(item_path)) {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (address == nullptr) return;
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
  }
  ~PanelClient() {
    if (connection_) g_object_unref(connection_);
  }
  PanelClient(const PanelClient&) = delete;
  PanelClient& operator=(const PanelClient&) = delete;

  // A string property of the item; "<none>" when it cannot be read.
  std::string item_property(const char* name) { return string_of(property(item_path_, kItemInterface, name)); }
  std::string menu_text_direction() { return string_of(property(menu_path(), kMenuInterface, "TextDirection")); }

  // The top level of the exported menu, in order.
  std::vector<ExportedMenuItem> layout() {
    Variant reply = call(menu_path(), kMenuInterface, "GetLayout",
                         g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    std::vector<ExportedMenuItem> items;
    if (!reply) return items;
    Variant root(g_variant_get_child_value(reply.get(), 1));
    Variant children(g_variant_get_child_value(root.get(), 2));
    for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
      Variant boxed(g_variant_get_child_value(children.get(), i));
      Variant child(g_variant_get_variant(boxed.get()));
      ExportedMenuItem item;
      g_variant_get_child(child.get(), 0, "i", &item.id);
      Variant properties(g_variant_get_child_value(child.get(), 1));
      const gchar* text = nullptr;
      item.type = g_variant_lookup(properties.get(), "type", "&s", &text) ? text : "standard";
      item.label = g_variant_lookup(properties.get(), "label", "&s", &text) ? text : "";
      items.push_back(item);
    }
    return items;
  }

  // The last call that failed, and why.
  [[nodiscard]] const std::string& last_error() const { return last_error_; }

  // Clicks the first item with this label; false when there is none or the click failed.
  bool click(std::string_view label) {
    for (const auto& item : layout()) {
      if (item.label != label) continue;
      return static_cast<bool>(call(menu_path(), kMenuInterface, "Event",
                                    g_variant_new("(isvu)", item.id, "clicked", g_variant_new_string(""), 0u)));
    }
    return false;
  }

 private:
  Variant call(const std::string& path, const char* interface, const char* method, GVariant* parameters) {
    if (connection_ == nullptr) {
      if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
      return nullptr;
    }
    struct Reply {
      bool done = false;
      GVariant* value = nullptr;
      std::string error;
    } reply;
    g_dbus_connection_call(
        connection_, bus_name_.c_str(), path.c_str(), interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE,
        kCallTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* r = static_cast<Reply*>(data);
          GError* error = nullptr;
          r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (error) {
            r->error = error->message;
            g_error_free(error);
          }
          r->done = true;
        },
        &reply);
    pump_until([&] { return reply.done; }, std::chrono::milliseconds(kCallTimeoutMs + 1000));
    if (!reply.value) last_error_ = std::string(method) + ": " + (reply.done ? reply.error : "no reply");
    return Variant(reply.value);
  }

  Variant property(const std::string& path, const char* interface, const char* name) {
    Variant reply = call(path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name));
    if (!reply) return nullptr;
    GVariant* inner = nullptr;
    g_variant_get(reply.get(), "(v)", &inner);
    return Variant(inner);
  }

  std::string menu_path() {
    Variant menu = property(item_path_, kItemInterface, "Menu");
    return menu ? g_variant_get_string(menu.get(), nullptr) : "";
  }

  static std::string string_of(const Variant& value) {
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) return "<none>";
    return g_variant_get_string(value.get(), nullptr);
  }

  std::string bus_name_;
  std::string item_path_;
  GDBusConnection* connection_ = nullptr;
  std::string last_error_;
};

}  // namespace qiro::platform::testing

/*
 * Runs the opener against a real session bus and real GIO launches, with both receiving ends
 * replaced. A small script stands in as default application and appends each path it gets to a
 * text file, which launches() polls. FakeFileManager owns the file manager's bus name and records
 * the URIs sent to it. The desktop folders are shared by all tests and must be set up before GIO
 * is first used, which main() takes care of.
 */
#include "platform_file_opener_linux.h"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "platform_temporary_directory.h"

namespace qiro::platform {
namespace {

using namespace std::chrono_literals;

// Isolated desktop settings for this process, set before GIO reads any of them: the only
// applications are the ones the tests install.
struct DesktopFolders {
  // Declared first because the paths below are initialised from it in order; it is also destroyed
  // last, after them.
  const testing::TemporaryDirectory folder;
  const std::filesystem::path root = folder.path();
  std::filesystem::path data = root / "data";
  std::filesystem::path config = root / "config";
  std::filesystem::path launches = root / "launches.txt";

  DesktopFolders() {
    std::filesystem::create_directories(data / "applications");
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(root / "system");
    // With both data variables pointing into the temporary folder, GIO does not find the
    // applications installed on the machine.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "system").c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", "", 1);
  }
};

DesktopFolders& folders() {
  static DesktopFolders instance;
  return instance;
}

// An application that writes the path it was given to a file: the default for folders and
// plain text.
void install_recording_application() {
  const auto& f = folders();
  const std::filesystem::path script = f.root / "record-launch";
  // The quotes around $1 keep a path with spaces in one piece, written as one line per launch.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << f.launches.string() << "'\n";
  chmod(script.c_str(), 0755);
  // %f hands the script a local path and not a URI, so the tests compare with plain paths.
  std::ofstream(f.data / "applications" / "qiro-recorder.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script.string()
      << " %f\nMimeType=inode/directory;text/plain;\n";
  std::ofstream(f.config / "mimeapps.list")
      << "[Default Applications]\ninode/directory=qiro-recorder.desktop\ntext/plain=qiro-recorder.desktop\n";
}

// The paths the recording application was started with, waiting up to `limit` for `count`.
std::vector<std::string> launches(std::size_t count, std::chrono::milliseconds limit = 5000ms) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::vector<std::string> lines;
  do {
    lines.clear();
    std::ifstream file(folders().launches);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    if (lines.size() >= count) break;
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return lines;
}

// org.freedesktop.FileManager1 on the session bus, served from a thread of its own so the
// opener's blocking call can be answered. Records the URIs of every ShowItems call.
class FakeFileManager {
 public:
  // Returns only when the service thread has either got the bus name or failed, so owned() gives a
  // final answer.
  FakeFileManager() {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return state_ != State::Starting; });
  }
  ~FakeFileManager() {
    if (loop_) g_main_loop_quit(loop_);
    thread_.join();
  }

  [[nodiscard]] bool owned() const { return state_ == State::Owned; }
  [[nodiscard]] std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  enum class State { Starting, Owned, Failed };

  void run() {
    GMainContext* context = g_main_context_new();
    // GDBus delivers calls to the context that is thread-default at registration. It must be
    // pushed before the object is registered, and the loop must run on the same one.
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A connection of its own, since the opener in this process uses the shared one from
    // g_bus_get_sync. This one can be closed without affecting that.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' direction='in'/><arg type='s' direction='in'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer self) {
          auto* manager = static_cast<FakeFileManager*>(self);
          GVariantIter* uris = nullptr;
          const gchar* startup = nullptr;
          // The array comes back as an iterator that must be freed, while "&s" only borrows the
          // string from the parameters.
          g_variant_get(parameters, "(as&s)", &uris, &startup);
          const gchar* uri = nullptr;
          {
            std::lock_guard lock(manager->mutex_);
            while (g_variant_iter_loop(uris, "&s", &uri)) manager->shown_.emplace_back(uri);
          }
          g_variant_iter_free(uris);
          // The reply goes out after the URIs are stored, so once show_folder() has returned with
          // success, shown() includes them.
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr, nullptr, {}};
    // The object is registered before the name is requested, so nobody can reach the name while
    // nothing answers behind it.
    bool ok = bus && g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0],
                                                       &vtable, this, nullptr, nullptr) > 0;
    if (ok) {
      GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "RequestName",
                                                    g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
                                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
      // Stays 0 when the request gets no reply, which then counts as not owning the name.
      guint32 answer = 0;
      if (reply) {
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
      }
      ok = answer == 1;  // primary owner
    }
    {
      // Changed under the lock the constructor waits with; otherwise the wake-up could fall
      // between its check and its sleep.
      std::lock_guard lock(mutex_);
      state_ = ok ? State::Owned : State::Failed;
    }
    ready_.notify_all();
    if (ok) g_main_loop_run(loop_);
    g_dbus_node_info_unref(node);
    if (bus) {
      // Closing the connection also gives up the bus name, which the test without a file manager
      // needs to be free.
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  // Guards state_ and shown_, which the service thread writes and the test thread reads.
  std::mutex mutex_;
  std::condition_variable ready_;
  State state_ = State::Starting;
  std::vector<std::string> shown_;
};

class LinuxFileOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "needs a session bus";
    install_recording_application();
    // The launches file outlives a single test, so earlier entries would be counted in this one.
    std::filesystem::remove(folders().launches);
  }

  const testing::TemporaryDirectory temporary_;
  const std::filesystem::path files_ = temporary_.path();
  LinuxFileOpener opener_{2000ms};
};

TEST_F(LinuxFileOpenerTest, AFolderIsShownByTheFileManager) {
  FakeFileManager manager;
  ASSERT_TRUE(manager.owned());
  // The spaces and the percent sign need escaping: the URI must end in "Qiro%20Desk%20%25".
  const auto folder = files_ / "Qiro Desk %";
  std::filesystem::create_directory(folder);
  auto shown = opener_.show_folder(folder);
  ASSERT_TRUE(shown.ok()) << shown.error().text;
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  EXPECT_EQ(manager.shown(), std::vector<std::string>{uri});
  g_free(uri);
  // Success alone could also come from the fallback; an empty launch list shows that it was not
  // used.
  EXPECT_TRUE(launches(1, 300ms).empty());
}

TEST_F(LinuxFileOpenerTest, WithoutAFileManagerTheFolderItselfIsOpened) {
  const auto folder = files_ / "QiroDesk";
  std::filesystem::create_directory(folder);
  auto shown = opener_.show_folder(folder);
  ASSERT_TRUE(shown.ok()) << shown.error().text;
  EXPECT_EQ(launches(1), std::vector<std::string>{folder.string()});
}

TEST_F(LinuxFileOpenerTest, AFileGoesToTheDefaultApplicationOfItsType) {
  // A shell would split this name at the spaces and semicolon and run the $(x). It must arrive as
  // one unchanged line.
  const auto file = files_ / "notes 1 \u0633\u0646\u062f; $(x).txt";
  std::ofstream(file) << "some text";
  auto opened = opener_.open_file(file);
  ASSERT_TRUE(opened.ok()) << opened.error().text;
  EXPECT_EQ(launches(1), std::vector<std::string>{file.string()});
}

TEST_F(LinuxFileOpenerTest, AFileTypeWithoutAnApplicationIsAnError) {
  // The recorder is registered for folders and plain text only, so nothing handles this file.
  const auto file = files_ / "image.png";
  std::ofstream(file, std::ios::binary) << "\x89PNG\r\n\x1a\n";
  auto opened = opener_.open_file(file);
  ASSERT_FALSE(opened.ok());
  EXPECT_FALSE(opened.error().text.empty());
  EXPECT_TRUE(launches(1, 300ms).empty());
}

}  // namespace
}  // namespace qiro::platform

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Sets the environment before any test runs, while no test thread exists.
  qiro::platform::folders();
  return RUN_ALL_TESTS();
}

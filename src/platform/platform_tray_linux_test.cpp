#include "platform_tray_linux.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace qiro::platform {
namespace {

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

// The fake panel watcher as a child process whose output lines the test reads.
class FakeWatcher {
 public:
  FakeWatcher() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    char python[] = "/usr/bin/python3";
    char script[] = QIRO_FAKE_TRAY_WATCHER;
    char* argv[] = {python, script, nullptr};
    if (posix_spawn(&pid_, python, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    output_ = fds[0];
    fcntl(output_, F_SETFL, O_NONBLOCK);
  }
  ~FakeWatcher() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }

  // The next whole line that starts with `prefix`, pumping the main loop meanwhile.
  std::string wait_for_line(std::string_view prefix) {
    std::string found;
    pump_until([&] {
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
    });
    return found;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffer_;
};

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// The panel's side: a connection of its own that reads and clicks the exported item.
class PanelClient {
 public:
  PanelClient() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    connection_ = g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
  }
  ~PanelClient() {
    if (connection_) g_object_unref(connection_);
  }

  // Calls asynchronously while pumping, since the item lives in this very process.
  Variant call(const std::string& name, const std::string& path, const char* interface, const char* method,
               GVariant* parameters) {
    struct Reply {
      bool done = false;
      GVariant* value = nullptr;
    } reply;
    g_dbus_connection_call(
        connection_, name.c_str(), path.c_str(), interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 3000,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* r = static_cast<Reply*>(data);
          r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          r->done = true;
        },
        &reply);
    pump_until([&] { return reply.done; });
    return Variant(reply.value);
  }

  Variant property(const std::string& name, const std::string& path, const char* interface, const char* property) {
    Variant reply = call(name, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, property));
    if (!reply) return nullptr;
    GVariant* inner = nullptr;
    g_variant_get(reply.get(), "(v)", &inner);
    return Variant(inner);
  }

 private:
  GDBusConnection* connection_ = nullptr;
};

std::string string_of(const Variant& value) { return value ? g_variant_get_string(value.get(), nullptr) : "<none>"; }

struct ExportedItem {
  std::int32_t id;
  std::string type;   // "standard" or "separator"
  std::string label;
};

class AppIndicatorTrayTest : public ::testing::Test {
 protected:
  static constexpr const char* kItem = "org.kde.StatusNotifierItem";
  static constexpr const char* kMenu = "com.canonical.dbusmenu";

  void SetUp() override {
    if (gdk_display_get_default() == nullptr) GTEST_SKIP() << "needs a display";
    ASSERT_FALSE(watcher_.wait_for_line("ready").empty()) << "the fake watcher did not start";
  }

  // Creates the icon and waits until it has registered with the watcher.
  std::shared_ptr<TrayIcon> create(TrayIconSpec spec) {
    auto created = host_.create_icon(std::move(spec));
    if (!created.ok()) {
      ADD_FAILURE() << created.error().text;
      return nullptr;
    }
    std::istringstream line(watcher_.wait_for_line("item "));
    std::string word;
    line >> word >> name_ >> path_;
    EXPECT_FALSE(name_.empty()) << "the indicator did not register";
    return created.value();
  }

  std::string item_property(const char* property) { return string_of(panel_.property(name_, path_, kItem, property)); }
  std::string menu_path() {
    Variant menu = panel_.property(name_, path_, kItem, "Menu");
    return menu ? g_variant_get_string(menu.get(), nullptr) : "";
  }

  std::vector<ExportedItem> layout() {
    Variant reply = panel_.call(name_, menu_path(), kMenu, "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    std::vector<ExportedItem> items;
    if (!reply) return items;
    guint32 revision = 0;
    GVariant* root = nullptr;
    g_variant_get(reply.get(), "(u@(ia{sv}av))", &revision, &root);
    Variant owned_root(root);
    GVariant* children = g_variant_get_child_value(root, 2);
    Variant owned_children(children);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
      Variant boxed(g_variant_get_child_value(children, i));
      Variant child(g_variant_get_variant(boxed.get()));
      ExportedItem item{};
      GVariant* props = nullptr;
      g_variant_get_child(child.get(), 0, "i", &item.id);
      props = g_variant_get_child_value(child.get(), 1);
      Variant owned_props(props);
      const gchar* text = nullptr;
      item.type = g_variant_lookup(props, "type", "&s", &text) ? text : "standard";
      item.label = g_variant_lookup(props, "label", "&s", &text) ? text : "";
      items.push_back(item);
    }
    return items;
  }

  void click(std::int32_t id) {
    panel_.call(name_, menu_path(), kMenu, "Event", g_variant_new("(isvu)", id, "clicked", g_variant_new_string(""), 0u));
  }

  static TrayIconSpec spec(std::vector<std::string>* chosen) {
    TrayIconSpec spec;
    spec.id = "main-tray";
    spec.image_png = {0x89, 'P', 'N', 'G', 1, 2, 3};
    spec.tooltip = "QiroDesk";
    spec.menu = TrayMenu{{{TrayMenuItemKind::Text, "show", "نمایش برنامه"},
                          {TrayMenuItemKind::Separator, "", ""},
                          {TrayMenuItemKind::Text, "quit", "خروج از برنامه"}},
                         true};
    spec.on_menu_event = [chosen](std::string_view id) { chosen->emplace_back(id); };
    return spec;
  }

  FakeWatcher watcher_;
  PanelClient panel_;
  AppIndicatorTrayHost host_{"com.qiro.desk"};
  std::string name_, path_;
};

TEST_F(AppIndicatorTrayTest, RegistersWithThePanelShowingImageAndTooltip) {
  std::vector<std::string> chosen;
  auto icon = create(spec(&chosen));
  ASSERT_TRUE(icon);
  EXPECT_EQ(item_property("Id"), "com.qiro.desk.main-tray");
  EXPECT_EQ(item_property("Status"), "Active");
  EXPECT_EQ(item_property("Title"), "QiroDesk");
  std::ifstream image(std::filesystem::path(item_property("IconThemePath")) / (item_property("IconName") + ".png"),
                      std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(image), {}), std::string("\x89PNG\x01\x02\x03"));
}

TEST_F(AppIndicatorTrayTest, ExportsTheMenuModelRightToLeft) {
  std::vector<std::string> chosen;
  auto icon = create(spec(&chosen));
  ASSERT_TRUE(icon);
  auto items = layout();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].label, "نمایش برنامه");
  EXPECT_EQ(items[1].type, "separator");
  EXPECT_EQ(items[2].label, "خروج از برنامه");
  EXPECT_EQ(string_of(panel_.property(name_, menu_path(), kMenu, "TextDirection")), "rtl");
}

TEST_F(AppIndicatorTrayTest, AClickOnAnItemReportsItsId) {
  std::vector<std::string> chosen;
  auto icon = create(spec(&chosen));
  ASSERT_TRUE(icon);
  auto items = layout();
  ASSERT_EQ(items.size(), 3u);
  click(items[2].id);
  EXPECT_TRUE(pump_until([&] { return !chosen.empty(); }));
  EXPECT_EQ(chosen, std::vector<std::string>{"quit"});
}

TEST_F(AppIndicatorTrayTest, ReplacingMenuAndTooltipReachesThePanel) {
  std::vector<std::string> chosen;
  auto icon = create(spec(&chosen));
  ASSERT_TRUE(icon);
  TrayMenu next{{{TrayMenuItemKind::Text, "show", "show"},
                 {TrayMenuItemKind::Separator, "", ""},
                 {TrayMenuItemKind::Text, "organization:a_b.example", "a_b & <c>"},
                 {TrayMenuItemKind::Text, "quit", "quit"}},
                false};
  ASSERT_TRUE(icon->set_menu(next).ok());
  ASSERT_TRUE(icon->set_tooltip("QiroDesk \u00b7 7 unread").ok());
  EXPECT_TRUE(pump_until([&] { return layout().size() == 4; }));
  auto items = layout();
  ASSERT_EQ(items.size(), 4u);
  // On the wire an underscore marks an access key; a literal one is doubled, so panels show
  // the name as it was given.
  EXPECT_EQ(items[2].label, "a__b & <c>");
  EXPECT_EQ(string_of(panel_.property(name_, menu_path(), kMenu, "TextDirection")), "ltr");
  EXPECT_EQ(item_property("Title"), "QiroDesk \u00b7 7 unread");
  click(items[2].id);
  EXPECT_TRUE(pump_until([&] { return !chosen.empty(); }));
  EXPECT_EQ(chosen, std::vector<std::string>{"organization:a_b.example"});
}

TEST_F(AppIndicatorTrayTest, RefusesTextThatIsNotUtf8AndKeepsWhatItShowed) {
  std::vector<std::string> chosen;
  auto icon = create(spec(&chosen));
  ASSERT_TRUE(icon);
  TrayMenu broken{{{TrayMenuItemKind::Text, "show", "bad \xff"}}, true};
  auto shown = icon->set_menu(broken);
  ASSERT_FALSE(shown.ok());
  EXPECT_EQ(icon->menu().items.size(), 3u);
  EXPECT_EQ(layout().size(), 3u);
  EXPECT_FALSE(icon->set_tooltip("\xc3").ok());
  EXPECT_EQ(item_property("Title"), "QiroDesk");
}

TEST_F(AppIndicatorTrayTest, ASecondIconWithTheSameIdIsRefused) {
  std::vector<std::string> chosen;
  auto icon = create(spec(&chosen));
  ASSERT_TRUE(icon);
  auto again = host_.create_icon(spec(&chosen));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().kind, TrayError::InvalidIcon);
  EXPECT_EQ(host_.find_icon("main-tray"), icon);
}

}  // namespace
}  // namespace qiro::platform

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  gtk_init_check(&argc, &argv);
  return RUN_ALL_TESTS();
}

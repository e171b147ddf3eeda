// The tray of the real executable, over test pages: read and clicked over D-Bus by a stand-in
// panel on a private session bus.

#include <gtest/gtest.h>

#include <cstdlib>

#include "base_test_paths.h"
#include "desktop_harness.h"
#include "platform_tray_test_panel.h"

namespace qiro::tray {
namespace {

using namespace std::chrono_literals;
using desktop_test::Report;
using desktop_test::Session;
using platform::testing::FakeWatcher;
using platform::testing::PanelClient;
using platform::testing::PrivateSessionBus;

constexpr const char* kShow = "نمایش برنامه";
constexpr const char* kLogoutAll = "خروج از همه حساب\u200cها";
constexpr const char* kQuit = "خروج از برنامه";

std::string text_of(const std::optional<Report>& report) { return report ? report->data.dump() : "<no report>"; }

TEST(TrayDesktop, TheServiceWindowsPictureReachesThePanelAndTheMenuDrivesTheShell) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.running());
  FakeWatcher watcher(QIRO_FAKE_TRAY_WATCHER);
  ASSERT_TRUE(watcher.ready());
  Session session(/*window_manager=*/false);
  auto client = session.start_client();

  auto item = watcher.wait_for_item(60s);
  ASSERT_TRUE(item) << session.log();
  PanelClient panel(item->bus_name, item->object_path);
  EXPECT_EQ(panel.item_property("Id"), "com.qiro.desk.main-tray");

  // The pages' commands, answered through the bridge.
  EXPECT_EQ(text_of(session.wait_for("notification-service", "refused")),
            R"({"error":"invalid notification tray unread total"})");
  EXPECT_EQ(text_of(session.wait_for("notification-service", "tray-set")), R"({"ok":null})");
  EXPECT_EQ(text_of(session.wait_for("main", "denied")), R"({"error":"notification tray access denied for this window"})");
  const auto downloads = session.wait_for("main", "downloads");
  ASSERT_TRUE(downloads);
  EXPECT_EQ(downloads->data["scheme"], nlohmann::json({{"error", "unsupported url scheme: ftp"}}));
  EXPECT_EQ(downloads->data["missing"],
            nlohmann::json({{"error", "invalid argument `fileName` of command `save_download`: missing required key"}}));
  EXPECT_EQ(downloads->data["outside"], nlohmann::json({{"error", "path is outside the download folder"}}));
  ASSERT_TRUE(session.wait_for("main", "main-ready"));

  // The menu the panel shows for that picture, right to left.
  EXPECT_TRUE(platform::testing::pump_until([&] { return panel.layout().size() == 8; }, 45s));
  std::vector<std::string> labels;
  std::vector<std::string> types;
  for (const auto& exported : panel.layout()) {
    labels.push_back(exported.label);
    types.push_back(exported.type);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{kShow, "", "Alpha", "\u2713 Beta", "", kLogoutAll, "", kQuit}));
  EXPECT_EQ(types, (std::vector<std::string>{"standard", "separator", "standard", "standard", "separator", "standard",
                                             "separator", "standard"}));
  EXPECT_EQ(panel.menu_text_direction(), "rtl");
  // The five unread: in the title, which stands for the tooltip, and drawn onto the icon.
  EXPECT_TRUE(platform::testing::pump_until([&] { return panel.item_property("Title") == "QiroDesk \u00b7 5 unread"; }, 15s))
      << panel.item_property("Title");
  EXPECT_NE(panel.item_property("IconName"), "tray-icon");

  // Choices reach the main window with their payloads, keys in byte order.
  ASSERT_TRUE(panel.click("Alpha")) << panel.last_error();
  const auto chosen = session.wait_for("main", "tray-event");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->data["text"],
            R"({"action":{"organizationId":"alpha.example","type":"switch-organization"},"type":"organization-selected","version":1})");
  EXPECT_TRUE(chosen->data["source"].is_null());
  ASSERT_TRUE(panel.click(kLogoutAll)) << panel.last_error();
  EXPECT_TRUE(session.wait_for("main", "tray-event", [](const Report& r) {
    return r.data["text"] == R"({"type":"logout-all","version":1})";
  }));

  // Quit ends the process with code 0, once the service window's page has had the event.
  ASSERT_TRUE(panel.click(kQuit)) << panel.last_error();
  EXPECT_EQ(client.wait_exit(30s), 0) << session.log();
  const auto events = session.reports_of("notification-service", "desktop-state");
  ASSERT_FALSE(events.empty()) << session.log();
  EXPECT_EQ(events.back().data, (nlohmann::json{{"type", "explicit-quit"}, {"version", 1}})) << session.log();
}

}  // namespace
}  // namespace qiro::tray

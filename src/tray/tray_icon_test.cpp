#include "tray_icon.h"

#include <gtest/gtest.h>

#include "host_running_app_fake.h"
#include "platform_lock_probe_fake.h"
#include "platform_tray_fake.h"
#include "tray_menu.h"

namespace qiro::tray {
namespace {

class MainTrayIconTest : public ::testing::Test {
 protected:
  lib::RecordingHostApp app_;
  desktop_state::DesktopStateAuthority authority_{std::make_shared<platform::FakeLockStateProbe>(),
                                                  std::make_shared<desktop_state::HostDesktopStateNotifier>(app_)};
  int shown_ = 0;
  TrayContext context_{app_, authority_, [this] { ++shown_; }};
  platform::FakeTrayHost trays_;
  const std::vector<unsigned char> image_{0x89, 'P', 'N', 'G'};
};

TEST_F(MainTrayIconTest, StartsWithTheBareRightToLeftMenuAndTheName) {
  auto icon = create_main_tray_icon(trays_, context_, image_);
  ASSERT_TRUE(icon.ok()) << icon.error().text;
  EXPECT_EQ(trays_.find_icon("main-tray"), icon.value());
  const platform::TrayIconSpec& spec = trays_.specs().at(0);
  EXPECT_EQ(spec.image_png, image_);
  EXPECT_EQ(spec.tooltip, "QiroDesk");
  EXPECT_FALSE(spec.menu_on_left_click);
  platform::TrayMenu expected = build_tray_menu({}, std::nullopt);
  expected.right_to_left = true;
  EXPECT_EQ(spec.menu, expected);
}

TEST_F(MainTrayIconTest, ChoicesAndClicksReachTheHandlers) {
  ASSERT_TRUE(create_main_tray_icon(trays_, context_, image_).ok());
  const auto& icon = trays_.icons().at(0);
  icon->point({platform::TrayIconEventKind::ButtonUp, platform::TrayButton::Left});
  icon->point({platform::TrayIconEventKind::ButtonUp, platform::TrayButton::Right});
  EXPECT_EQ(shown_, 1);
  icon->choose("logout-all");
  EXPECT_EQ(shown_, 2);
  ASSERT_EQ(app_.events().size(), 1u);
  EXPECT_EQ(app_.events()[0].label, "main");
  icon->choose("quit");
  EXPECT_EQ(app_.exit_codes(), std::vector<int>{0});
  EXPECT_TRUE(authority_.desktop_state_snapshot().explicit_quit);
}

TEST_F(MainTrayIconTest, ATrayThatFailsIsReported) {
  trays_.fail_next_create("no tray here");
  auto icon = create_main_tray_icon(trays_, context_, image_);
  ASSERT_FALSE(icon.ok());
  EXPECT_EQ(icon.error().text, "no tray here");
  EXPECT_EQ(trays_.find_icon("main-tray"), nullptr);
  EXPECT_FALSE(create_main_tray_icon(trays_, context_, {}).ok());
}

}  // namespace
}  // namespace qiro::tray

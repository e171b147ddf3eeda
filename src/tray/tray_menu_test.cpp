#include "tray_menu.h"

#include <gtest/gtest.h>

#include "tray_messages.h"

namespace qiro::tray {
namespace {

using platform::TrayMenuItem;
using platform::TrayMenuItemKind;

NotificationTrayOrganization organization(const std::string& id, const std::string& name) {
  return {id, name, std::nullopt, 0, TrayConnectionState::Connected, {"switch-organization", id}};
}

const TrayMenuItem kShow{TrayMenuItemKind::Text, "show", "نمایش برنامه"};
const TrayMenuItem kSeparator{TrayMenuItemKind::Separator, "", ""};
const TrayMenuItem kLogoutAll{TrayMenuItemKind::Text, "logout-all", "خروج از همه حساب\u200cها"};
const TrayMenuItem kQuit{TrayMenuItemKind::Text, "quit", "خروج از برنامه"};

TEST(TrayMenuTest, LabelsAreThePersianTextsWithTheirByteLengths) {
  EXPECT_EQ(kShowLabel.size(), 23u);
  EXPECT_EQ(kLogoutAllLabel.size(), 36u);
  // The non-joiner sits before the last two letters.
  EXPECT_EQ(kLogoutAllLabel.substr(kLogoutAllLabel.size() - 7, 3), "\u200c");
  EXPECT_EQ(kQuitLabel.size(), 26u);
}

TEST(TrayMenuTest, NoOrganisationsGiveShowAndQuit) {
  auto menu = build_tray_menu({}, std::nullopt);
  EXPECT_EQ(menu.items, (std::vector{kShow, kSeparator, kQuit}));
  EXPECT_FALSE(menu.right_to_left);
}

TEST(TrayMenuTest, OneOrganisationOffersSignOutButNoSwitch) {
  auto menu = build_tray_menu(std::vector{organization("acme.example", "Acme")}, std::string_view("acme.example"));
  EXPECT_EQ(menu.items, (std::vector{kShow, kSeparator, kLogoutAll, kSeparator, kQuit}));
}

TEST(TrayMenuTest, TwoOrganisationsAreListedWithTheActiveOneMarked) {
  auto menu = build_tray_menu(std::vector{organization("alpha.example", "Alpha"), organization("beta.example", "Beta")},
                              std::string_view("beta.example"));
  EXPECT_EQ(menu.items, (std::vector{kShow, kSeparator,
                                     TrayMenuItem{TrayMenuItemKind::Text, "organization:alpha.example", "Alpha"},
                                     TrayMenuItem{TrayMenuItemKind::Text, "organization:beta.example", "\u2713 Beta"},
                                     kSeparator, kLogoutAll, kSeparator, kQuit}));
}

TEST(TrayMenuTest, AnUnlistedActiveIdMarksNothing) {
  auto menu = build_tray_menu(std::vector{organization("alpha.example", "Alpha"), organization("beta.example", "Beta")},
                              std::string_view("gamma.example"));
  EXPECT_EQ(menu.items[2].label, "Alpha");
  EXPECT_EQ(menu.items[3].label, "Beta");
}

TEST(TrayMenuTest, ARepeatedIdentifierMarksEveryCopy) {
  auto menu = build_tray_menu(std::vector{organization("beta.example", "One"), organization("beta.example", "Two")},
                              std::string_view("beta.example"));
  EXPECT_EQ(menu.items[2], (TrayMenuItem{TrayMenuItemKind::Text, "organization:beta.example", "\u2713 One"}));
  EXPECT_EQ(menu.items[3], (TrayMenuItem{TrayMenuItemKind::Text, "organization:beta.example", "\u2713 Two"}));
}

TEST(TrayMenuTest, MadeRightToLeft) {
  auto menu = build_tray_menu({}, std::nullopt);
  make_menu_right_to_left(menu);
  EXPECT_TRUE(menu.right_to_left);
  EXPECT_EQ(menu.items.size(), 3u);
}

TEST(TrayMenuTest, TooltipShowsTheUnreadTotal) {
  EXPECT_EQ(tray_tooltip(0), "QiroDesk");
  EXPECT_EQ(tray_tooltip(1), "QiroDesk \u00b7 1 unread");
  EXPECT_EQ(tray_tooltip(4294967295u), "QiroDesk \u00b7 4294967295 unread");
}

}  // namespace
}  // namespace qiro::tray

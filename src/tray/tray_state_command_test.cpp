#include "tray_state_command.h"

#include <tuple>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform_tray_fake.h"
#include "tray_menu.h"
#include "tray_messages.h"

namespace qiro::tray {
namespace {

using platform::FakeTrayHost;
using platform::FakeTrayIcon;

NotificationTrayOrganization organization(const std::string& id, std::string name = "Acme", std::uint32_t unread = 0) {
  return {id, std::move(name), std::nullopt, unread, TrayConnectionState::Connected, {"switch-organization", id}};
}

// A state that passes every rule: two organisations, the second active, 2 + 3 unread.
NotificationTrayState valid_state() {
  NotificationTrayState state;
  state.version = 1;
  state.total_unread = 5;
  state.active_organization_id = "beta.example";
  state.organizations = {organization("alpha.example", "Alpha", 2), organization("beta.example", "Beta", 3)};
  return state;
}

// n valid organisations with the given unread count each and the matching capped total.
NotificationTrayState many_organizations(std::size_t n, std::uint32_t unread_each) {
  NotificationTrayState state;
  state.version = 1;
  for (std::size_t i = 0; i < n; ++i) {
    state.organizations.push_back(organization("org" + std::to_string(i) + ".example", "Org", unread_each));
  }
  state.total_unread = std::min<std::uint32_t>(static_cast<std::uint32_t>(n) * unread_each, kTrayUnreadTotalCap);
  return state;
}

std::string persian_letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "\u0628";  // two bytes each
  return text;
}

class TrayStateCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::TrayIconSpec spec;
    spec.id = std::string(kTrayIconId);
    spec.image_png = {1};
    spec.tooltip = std::string(kTooltipName);
    spec.menu = build_tray_menu({}, std::nullopt);
    make_menu_right_to_left(spec.menu);
    auto created = trays_.create_icon(std::move(spec));
    ASSERT_TRUE(created.ok());
    icon_ = trays_.icons().front();
    start_menu_ = icon_->menu();
  }

  // The reply text, or "null" on success.
  std::string set(const NotificationTrayState& state) {
    auto outcome = set_notification_tray_state(&trays_, state);
    return outcome.ok() ? outcome.value().dump() : outcome.error().text;
  }

  void expect_untouched() const {
    EXPECT_EQ(icon_->menu(), start_menu_);
    EXPECT_EQ(icon_->tooltip(), kTooltipName);
    EXPECT_EQ(icon_->menu_calls(), 0u);
    EXPECT_EQ(icon_->tooltip_calls(), 0u);
  }

  FakeTrayHost trays_;
  std::shared_ptr<FakeTrayIcon> icon_;
  platform::TrayMenu start_menu_;
};

struct RuleCase {
  const char* what;
  std::function<void(NotificationTrayState&)> change;
  std::string_view reply;  // "null" when accepted
};

TEST_F(TrayStateCommandTest, AppliesTheRulesInOrderWithTheirTexts) {
  constexpr std::string_view kAccepted = "null";
  const RuleCase cases[] = {
      {"the valid state", [](auto&) {}, kAccepted},
      {"version 2", [](auto& s) { s.version = 2; }, kInvalidTrayStateText},
      {"version 0", [](auto& s) { s.version = 0; }, kInvalidTrayStateText},
      {"100 organisations", [](auto& s) { s = many_organizations(100, 1); }, kAccepted},
      {"101 organisations", [](auto& s) { s = many_organizations(101, 1); }, kInvalidTrayStateText},
      {"101 organisations, one of them broken",
       [](auto& s) {
         s = many_organizations(101, 1);
         s.organizations[0].organization_name = " ";
       },
       kInvalidTrayStateText},
      {"no active organisation", [](auto& s) { s.active_organization_id.reset(); }, kAccepted},
      {"a valid active id with an empty list, and a wrong total too",
       [](auto& s) {
         s.organizations.clear();
         s.total_unread = 7;
       },
       kInvalidTrayActiveOrganizationText},
      {"an active id that no entry carries", [](auto& s) { s.active_organization_id = "gamma.example"; },
       kInvalidTrayActiveOrganizationText},
      {"an active id in capitals that an entry carries too",
       [](auto& s) {
         s.active_organization_id = "Beta.example";
         s.organizations[1] = organization("Beta.example", "Beta", 3);
       },
       kInvalidTrayActiveOrganizationText},
      {"an active id checked before a broken entry",
       [](auto& s) {
         s.active_organization_id = "gamma.example";
         s.organizations[0].organization_name = "";
       },
       kInvalidTrayActiveOrganizationText},
      {"an entry with an invalid id", [](auto& s) { s.organizations[0] = organization("alpha_example", "Alpha", 2); },
       kInvalidTrayOrganizationText},
      {"a name of spaces only", [](auto& s) { s.organizations[0].organization_name = "   "; }, kInvalidTrayOrganizationText},
      {"a name of other white space only", [](auto& s) { s.organizations[0].organization_name = "\u3000\u00a0\t"; },
       kInvalidTrayOrganizationText},
      {"a name of 80 Persian letters (160 bytes)", [](auto& s) { s.organizations[0].organization_name = persian_letters(80); },
       kAccepted},
      {"a name of 81 Persian letters (162 bytes)", [](auto& s) { s.organizations[0].organization_name = persian_letters(81); },
       kInvalidTrayOrganizationText},
      {"158 bytes between two spaces",
       [](auto& s) { s.organizations[0].organization_name = " " + persian_letters(79) + " "; }, kAccepted},
      {"159 bytes between two spaces",
       [](auto& s) { s.organizations[0].organization_name = " " + persian_letters(79) + "x "; },
       kInvalidTrayOrganizationText},
      {"unread 10000",
       [](auto& s) {
         s.organizations[0].unread_count = 10000;
         s.total_unread = 10003;
       },
       kAccepted},
      {"unread 10001",
       [](auto& s) {
         s.organizations[0].unread_count = 10001;
         s.total_unread = 10004;
       },
       kInvalidTrayOrganizationText},
      {"another action type", [](auto& s) { s.organizations[1].action.type = "open-organization"; },
       kInvalidTrayOrganizationText},
      {"an action for another organisation", [](auto& s) { s.organizations[1].action.organization_id = "alpha.example"; },
       kInvalidTrayOrganizationText},
      {"logo https:// alone", [](auto& s) { s.organizations[0].logo_url = "https://"; }, kAccepted},
      {"logo of 2048 bytes", [](auto& s) { s.organizations[0].logo_url = "https://" + std::string(2040, 'a'); }, kAccepted},
      {"logo of 2049 bytes", [](auto& s) { s.organizations[0].logo_url = "https://" + std::string(2041, 'a'); },
       kInvalidTrayOrganizationText},
      {"logo in capitals", [](auto& s) { s.organizations[0].logo_url = "HTTPS://cdn.example/logo.png"; },
       kInvalidTrayOrganizationText},
      {"logo over plain http", [](auto& s) { s.organizations[0].logo_url = "http://cdn.example/logo.png"; },
       kInvalidTrayOrganizationText},
      {"logo shorter than its scheme", [](auto& s) { s.organizations[0].logo_url = "https:/"; },
       kInvalidTrayOrganizationText},
      {"an entry checked before the total",
       [](auto& s) {
         s.organizations[1].action.type = "x";
         s.total_unread = 0;
       },
       kInvalidTrayOrganizationText},
      {"twelve entries of 10000 with the capped total 100000", [](auto& s) { s = many_organizations(12, 10000); },
       kAccepted},
      {"twelve entries of 10000 with the uncapped total",
       [](auto& s) {
         s = many_organizations(12, 10000);
         s.total_unread = 120000;
       },
       kInvalidTrayUnreadTotalText},
      {"a sum of 5 with the total 0", [](auto& s) { s.total_unread = 0; }, kInvalidTrayUnreadTotalText},
      {"no entries with the total 1",
       [](auto& s) {
         s.organizations.clear();
         s.active_organization_id.reset();
         s.total_unread = 1;
       },
       kInvalidTrayUnreadTotalText},
      {"two entries with one identifier",
       [](auto& s) {
         s.organizations[0] = organization("beta.example", "Beta one", 2);
       },
       kAccepted},
  };
  for (const auto& c : cases) {
    NotificationTrayState state = valid_state();
    c.change(state);
    auto outcome = validate_notification_tray_state(state);
    const std::string reply = outcome.ok() ? outcome.value().dump() : outcome.error().text;
    EXPECT_EQ(reply, c.reply) << c.what;
  }
}

TEST_F(TrayStateCommandTest, AnEmptyPictureGivesTheBareMenuAndTheNameAsTooltip) {
  NotificationTrayState state;
  state.version = 1;
  EXPECT_EQ(set(state), "null");
  EXPECT_EQ(icon_->menu(), start_menu_);
  // The same menu as at start: the platform's menu is left as it is.
  EXPECT_EQ(icon_->menu_calls(), 0u);
  EXPECT_EQ(icon_->tooltip(), "QiroDesk");
  EXPECT_EQ(icon_->badge_count(), 0u);
}

TEST_F(TrayStateCommandTest, ThePlatformIsToldOnlyWhatChanged) {
  struct Step {
    std::uint32_t beta_unread;
    std::size_t menu_calls, tooltip_calls, badge_calls;
  };
  // valid_state: 2 + 3 unread. Each step publishes; the counts are the platform calls so far.
  const Step steps[] = {
      {3, 1, 1, 1},  // first publication: all new
      {3, 1, 1, 1},  // the same again: nothing reaches the platform
      {4, 1, 2, 2},  // another total: tooltip and badge, the menu (names only) stays
      {4, 1, 2, 2},
  };
  for (const auto& step : steps) {
    NotificationTrayState state = valid_state();
    state.organizations[1].unread_count = step.beta_unread;
    state.total_unread = 2 + step.beta_unread;
    EXPECT_EQ(set(state), "null");
    EXPECT_EQ(icon_->badge_count(), state.total_unread);
    EXPECT_EQ((std::tuple{icon_->menu_calls(), icon_->tooltip_calls(), icon_->badge_calls()}),
              (std::tuple{step.menu_calls, step.tooltip_calls, step.badge_calls}))
        << "beta unread " << step.beta_unread;
  }
}

TEST_F(TrayStateCommandTest, ABadgeThatCannotBeDrawnIsTriedAgainOnTheNextPublication) {
  icon_->fail_next_badge("the tray badge could not be drawn");
  EXPECT_EQ(set(valid_state()), "the tray badge could not be drawn");
  EXPECT_EQ(icon_->badge_count(), 0u);
  EXPECT_EQ(set(valid_state()), "null");
  EXPECT_EQ(icon_->badge_count(), 5u);
}

TEST_F(TrayStateCommandTest, ReplacesMenuAndTooltipFromThePicture) {
  EXPECT_EQ(set(valid_state()), "null");
  platform::TrayMenu expected = build_tray_menu(valid_state().organizations, std::string_view("beta.example"));
  expected.right_to_left = true;
  EXPECT_EQ(icon_->menu(), expected);
  EXPECT_EQ(icon_->tooltip(), "QiroDesk \u00b7 5 unread");
}

TEST_F(TrayStateCommandTest, TheTooltipShowsTheCappedTotal) {
  EXPECT_EQ(set(many_organizations(12, 10000)), "null");
  EXPECT_EQ(icon_->tooltip(), "QiroDesk \u00b7 100000 unread");
}

TEST_F(TrayStateCommandTest, AMenuLabelKeepsTheBlanksOfTheName) {
  NotificationTrayState state = valid_state();
  state.organizations[0].organization_name = " " + persian_letters(79) + " ";
  EXPECT_EQ(set(state), "null");
  EXPECT_EQ(icon_->menu().items[2].label, " " + persian_letters(79) + " ");
}

TEST_F(TrayStateCommandTest, EachCallReplacesThePreviousPictureWhole) {
  EXPECT_EQ(set(valid_state()), "null");
  NotificationTrayState single = valid_state();
  single.organizations.pop_back();
  single.active_organization_id.reset();
  single.total_unread = 2;
  EXPECT_EQ(set(single), "null");
  EXPECT_EQ(icon_->menu(), [] {
    auto menu = build_tray_menu(std::vector{organization("alpha.example", "Alpha", 2)}, std::nullopt);
    menu.right_to_left = true;
    return menu;
  }());
  EXPECT_EQ(icon_->tooltip(), "QiroDesk \u00b7 2 unread");
}

TEST_F(TrayStateCommandTest, AStateThatFailsARuleChangesNothing) {
  NotificationTrayState state = valid_state();
  state.total_unread = 4;
  EXPECT_EQ(set(state), kInvalidTrayUnreadTotalText);
  expect_untouched();
}

TEST_F(TrayStateCommandTest, WithoutTheTrayIconTheTrayIsUnavailable) {
  FakeTrayHost no_icons;
  auto outcome = set_notification_tray_state(&no_icons, valid_state());
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().text, kTrayUnavailableText);

  auto without_host = set_notification_tray_state(nullptr, valid_state());
  ASSERT_FALSE(without_host.ok());
  EXPECT_EQ(without_host.error().text, kTrayUnavailableText);
  expect_untouched();
}

TEST_F(TrayStateCommandTest, TheRulesRunBeforeTheTrayIsLookedUp) {
  NotificationTrayState state = valid_state();
  state.version = 2;
  auto outcome = set_notification_tray_state(nullptr, state);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().text, kInvalidTrayStateText);
}

TEST_F(TrayStateCommandTest, AMenuThatCannotBeSetLeavesTheTooltip) {
  icon_->fail_next_menu("the menu could not be exported");
  EXPECT_EQ(set(valid_state()), "the menu could not be exported");
  EXPECT_EQ(icon_->menu(), start_menu_);
  EXPECT_EQ(icon_->tooltip(), kTooltipName);
  EXPECT_EQ(icon_->tooltip_calls(), 0u);
}

TEST_F(TrayStateCommandTest, ATooltipThatCannotBeSetKeepsTheNewMenu) {
  icon_->fail_next_tooltip("the title could not be set");
  EXPECT_EQ(set(valid_state()), "the title could not be set");
  EXPECT_NE(icon_->menu(), start_menu_);
  EXPECT_EQ(icon_->menu().items.size(), 8u);
  EXPECT_EQ(icon_->tooltip(), kTooltipName);
}

}  // namespace
}  // namespace qiro::tray

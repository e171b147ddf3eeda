#include "tray_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop_state_authority.h"
#include "platform_lock_probe_fake.h"

namespace qiro::tray {
namespace {

using platform::TrayButton;
using platform::TrayIconEvent;
using platform::TrayIconEventKind;

// Writes every effect into one log, so a test sees their order across collaborators.
class SequenceHostApp final : public lib::HostApp {
 public:
  explicit SequenceHostApp(std::vector<std::string>& log) : log_(log) {}
  void emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload) override {
    log_.push_back("emit " + std::string(label) + " " + std::string(event) + " " + payload.dump());
  }
  void run_on_main_thread(std::function<void()> work) override { work(); }
  void exit(int code) override { log_.push_back("exit " + std::to_string(code)); }

 private:
  std::vector<std::string>& log_;
};

class TrayEventsTest : public ::testing::Test {
 protected:
  std::vector<std::string> log_;
  SequenceHostApp app_{log_};
  std::shared_ptr<desktop_state::DesktopStateAuthority> authority_ =
      std::make_shared<desktop_state::DesktopStateAuthority>(
          std::make_shared<platform::FakeLockStateProbe>(),
          std::make_shared<desktop_state::HostDesktopStateNotifier>(app_));
  TrayContext context_{app_, *authority_, [this] { log_.push_back("show main"); }};
};

TEST_F(TrayEventsTest, EventPayloadsKeepTheirKeysInByteOrder) {
  EXPECT_EQ(logout_all_event_payload().dump(), R"({"type":"logout-all","version":1})");
  EXPECT_EQ(organization_selected_event_payload("acme.example").dump(),
            R"({"action":{"organizationId":"acme.example","type":"switch-organization"},)"
            R"("type":"organization-selected","version":1})");
}

TEST_F(TrayEventsTest, ShowOnlyShowsTheMainWindow) {
  handle_tray_menu_event(context_, "show");
  EXPECT_EQ(log_, std::vector<std::string>{"show main"});
}

TEST_F(TrayEventsTest, SignOutOfAllShowsMainThenTellsIt) {
  handle_tray_menu_event(context_, "logout-all");
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "show main",
                      R"(emit main qiro:notification-tray {"type":"logout-all","version":1})",
                  }));
}

TEST_F(TrayEventsTest, AnOrganisationItemShowsMainThenNamesTheOrganisation) {
  handle_tray_menu_event(context_, "organization:beta.example");
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "show main",
                      R"(emit main qiro:notification-tray {"action":{"organizationId":"beta.example",)"
                      R"("type":"switch-organization"},"type":"organization-selected","version":1})",
                  }));
}

TEST_F(TrayEventsTest, TheBarePrefixPassesAnEmptyIdentifierOn) {
  handle_tray_menu_event(context_, "organization:");
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[0], "show main");
  EXPECT_NE(log_[1].find(R"({"organizationId":"","type":"switch-organization"})"), std::string::npos) << log_[1];
}

TEST_F(TrayEventsTest, QuitRecordsTheExplicitQuitThenExitsWithZero) {
  handle_tray_menu_event(context_, "quit");
  EXPECT_EQ(log_, (std::vector<std::string>{
                      R"(emit notification-service qiro:desktop-state {"type":"explicit-quit","version":1})",
                      "exit 0",
                  }));
  EXPECT_TRUE(authority_->desktop_state_snapshot().explicit_quit);
}

TEST_F(TrayEventsTest, QuitChosenTwiceSendsOneExplicitQuit) {
  handle_tray_menu_event(context_, "quit");
  handle_tray_menu_event(context_, "quit");
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(), [](const auto& line) { return line.starts_with("emit"); }), 1);
}

TEST_F(TrayEventsTest, OtherIdsDoNothing) {
  for (const char* id : {"", "Show", "quit ", "QUIT", "logout", "organization", "organisation:acme.example", "separator"}) {
    handle_tray_menu_event(context_, id);
  }
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(authority_->desktop_state_snapshot().explicit_quit);
}

TEST_F(TrayEventsTest, LeftButtonDownAndUpEachShowTheMainWindow) {
  handle_tray_icon_event(context_, {TrayIconEventKind::ButtonDown, TrayButton::Left});
  handle_tray_icon_event(context_, {TrayIconEventKind::ButtonUp, TrayButton::Left});
  EXPECT_EQ(log_, (std::vector<std::string>{"show main", "show main"}));
}

TEST_F(TrayEventsTest, OtherPointerEventsAreIgnored) {
  const TrayIconEvent ignored[] = {
      {TrayIconEventKind::ButtonDown, TrayButton::Right}, {TrayIconEventKind::ButtonUp, TrayButton::Right},
      {TrayIconEventKind::ButtonUp, TrayButton::Middle},  {TrayIconEventKind::DoubleClick, TrayButton::Left},
      {TrayIconEventKind::Enter, TrayButton::Left},       {TrayIconEventKind::Move, TrayButton::Left},
      {TrayIconEventKind::Leave, TrayButton::Left},
  };
  for (const auto& event : ignored) handle_tray_icon_event(context_, event);
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace qiro::tray

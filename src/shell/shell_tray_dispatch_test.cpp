// set_notification_tray_state as pages reach it: through the dispatcher, with its decoding and
// window gate in front of the body.

#include <gtest/gtest.h>

#include <memory>

#include "host_dispatcher.h"
#include "shell_command_table.h"
#include "host_running_app_fake.h"
#include "platform_tray_fake.h"
#include "tray_menu.h"
#include "tray_state_command.h"

namespace qiro::tray {
namespace {

using nlohmann::json;

// One connected organization as the page sends it. The action repeats the entry's own id, so
// choosing it switches to that organization.
json organization(const std::string& id, const std::string& name, int unread) {
  return {{"organizationId", id},   {"organizationName", name},
          {"unreadCount", unread},  {"connectionState", "connected"},
          {"action", {{"type", "switch-organization"}, {"organizationId", id}}}};
}

// A state that keeps the rules: the total of 5 is the sum of 2 and 3, and the active id is one of
// those listed. Tests copy it and break a single value.
json two_organizations() {
  return {{"version", 1},
          {"totalUnread", 5},
          {"activeOrganizationId", "beta.example"},
          {"organizations", json::array({organization("alpha.example", "Alpha", 2), organization("beta.example", "Beta", 3)})}};
}

// `SetUp` makes the tray icon but does not manage the tray host. A test calls `manage_trays` for
// that, which leaves the case without a tray testable.
class TrayDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::TrayIconSpec spec;
    spec.id = std::string(kTrayIconId);
    spec.image_png = {1};
    spec.tooltip = "QiroDesk";
    spec.menu = build_tray_menu({}, std::nullopt);
    ASSERT_TRUE(trays_->create_icon(std::move(spec)).ok());
    // Kept to show later that a refused call left the menu as it was.
    start_menu_ = trays_->icons()[0]->menu();
  }

  // The type is named so that the tray is managed as the `TrayHost` interface; deduced from the
  // argument it would be the fake's type.
  void manage_trays() { state_.manage<platform::TrayHost>(trays_); }

  // The reply: the value's JSON, or the error text.
  std::string call(std::optional<json> arguments, const std::string& label) {
    // No lock or wait is needed, as the reply is expected before `dispatch` returns; a later one
    // would show as "<no reply>".
    std::optional<lib::CommandOutcome> reply;
    lib::CommandCall command{"set_notification_tray_state", std::move(arguments), label,
                             [&](lib::CommandOutcome outcome) { reply.emplace(std::move(outcome)); }};
    EXPECT_TRUE(dispatcher_.dispatch(std::move(command)));
    if (!reply) return "<no reply>";
    return reply->ok() ? reply->value().dump() : reply->error().text;
  }

  const platform::FakeTrayIcon& icon() const { return *trays_->icons()[0]; }

  lib::RecordingHostApp app_;
  lib::ManagedState state_;
  lib::TaskRuntime runtime_;
  lib::CommandDispatcher dispatcher_{app_, state_, runtime_, lib::command_table()};
  std::shared_ptr<platform::FakeTrayHost> trays_ = std::make_shared<platform::FakeTrayHost>();
  platform::TrayMenu start_menu_;
};

TEST_F(TrayDispatchTest, ArgumentErrorsComeBeforeTheWindowGate) {
  manage_trays();
  constexpr std::string_view kPrefix = "invalid argument `trayState` of command `set_notification_tray_state`: ";
  // One above 255, the largest unsigned 8-bit value.
  json version_256 = two_organizations();
  version_256["version"] = 256;
  json unknown_connection = two_organizations();
  unknown_connection["organizations"][1]["connectionState"] = "online";
  // The error names the place inside the argument, so the broken second organization appears as
  // `organizations[1]`. In the last case the array form lacks its fourth value, the organizations.
  const std::pair<std::optional<json>, std::string> cases[] = {
      {json::object(), std::string(kPrefix) + "missing required key"},
      {json{{"trayState", version_256}}, std::string(kPrefix) + "version: expected an unsigned 8-bit integer"},
      {json{{"trayState", unknown_connection}},
       std::string(kPrefix) +
           "organizations[1].connectionState: expected one of disconnected, connecting, retrying, connected, "
           "login-required"},
      {json{{"trayState", json::array({1, 0, nullptr})}}, std::string(kPrefix) + "expected an array of 4 values"},
  };
  // Each broken argument is sent from a refused window and from the permitted one. Equal texts
  // show that decoding comes first; otherwise "main" would get the access error.
  for (const auto& [arguments, text] : cases) {
    EXPECT_EQ(call(arguments, "main"), text);
    EXPECT_EQ(call(arguments, "notification-service"), text);
  }
  EXPECT_EQ(icon().menu_calls(), 0u);
}

TEST_F(TrayDispatchTest, OnlyTheServiceWindowMaySetTheTray) {
  manage_trays();
  // The label must match exactly: the last one differs from the permitted label only in its
  // capital letter.
  for (const char* label : {"main", "qiro-toast", "qiro-call-pip", "Notification-service"}) {
    EXPECT_EQ(call(json{{"trayState", two_organizations()}}, label), "notification tray access denied for this window")
        << label;
  }
  EXPECT_EQ(icon().menu(), start_menu_);
  EXPECT_EQ(icon().menu_calls(), 0u);

  EXPECT_EQ(call(json{{"trayState", two_organizations()}}, "notification-service"), "null");
  // The menu without organizations has three items, so the growth to eight shows that the new
  // state was applied. The tick marks Beta, the active organization, and the tooltip carries the
  // total.
  EXPECT_EQ(icon().menu().items.size(), 8u);
  EXPECT_EQ(icon().menu().items[3].label, "\u2713 Beta");
  EXPECT_EQ(icon().tooltip(), "QiroDesk \u00b7 5 unread");
}

TEST_F(TrayDispatchTest, TheArrayFormAndExtraKeysAreAccepted) {
  manage_trays();
  json state = two_organizations();
  state["theme"] = "dark";
  state["organizations"][0]["extra"] = 1;
  // Unknown keys are ignored at three levels: in an organization, in the state and beside
  // `trayState`.
  EXPECT_EQ(call(json{{"trayState", state}, {"other", true}}, "notification-service"), "null");
  // The array gives version, total, active organization and organizations by position. It replaces
  // the state set just before, so the menu shrinks to three items and the tooltip loses its count.
  EXPECT_EQ(call(json{{"trayState", json::array({1, 0, nullptr, json::array()})}}, "notification-service"), "null");
  EXPECT_EQ(icon().menu().items.size(), 3u);
  EXPECT_EQ(icon().tooltip(), "QiroDesk");
}

TEST_F(TrayDispatchTest, ARuleTextReachesThePage) {
  manage_trays();
  json state = two_organizations();
  // The organizations still add up to 5. Each value decodes on its own, so it is the command's
  // check of the total that refuses the state.
  state["totalUnread"] = 4;
  EXPECT_EQ(call(json{{"trayState", state}}, "notification-service"), "invalid notification tray unread total");
}

TEST_F(TrayDispatchTest, WithoutATrayTheTrayIsUnavailable) {
  // The tray was not managed here. The call comes from the permitted window with a valid state, so
  // the missing tray is the only reason left to refuse it.
  EXPECT_EQ(call(json{{"trayState", two_organizations()}}, "notification-service"), "notification tray is unavailable");
}

}  // namespace
}  // namespace qiro::tray

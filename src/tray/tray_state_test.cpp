#include "tray_state.h"

#include <gtest/gtest.h>

namespace qiro::tray {
namespace {

using nlohmann::json;

json organization_object(const std::string& id) {
  return {{"organizationId", id},
          {"organizationName", "Acme"},
          {"logoUrl", nullptr},
          {"unreadCount", 3},
          {"connectionState", "connected"},
          {"action", {{"type", "switch-organization"}, {"organizationId", id}}}};
}

json state_object() {
  return {{"version", 1},
          {"totalUnread", 3},
          {"activeOrganizationId", "acme.example"},
          {"organizations", json::array({organization_object("acme.example")})}};
}

NotificationTrayState expected_state() {
  NotificationTrayState state;
  state.version = 1;
  state.total_unread = 3;
  state.active_organization_id = "acme.example";
  state.organizations.push_back({"acme.example", "Acme", std::nullopt, 3, TrayConnectionState::Connected,
                                 {"switch-organization", "acme.example"}});
  return state;
}

TEST(TrayStateReadTest, ReadsTheObjectForm) {
  auto parsed = parse_notification_tray_state(state_object());
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  EXPECT_EQ(parsed.value(), expected_state());
}

TEST(TrayStateReadTest, ReadsTheArrayFormOfEveryRecord) {
  const json state = json::array({1, 3, "acme.example",
                                  json::array({json::array({"acme.example", "Acme", nullptr, 3, "connected",
                                                            json::array({"switch-organization", "acme.example"})})})});
  auto parsed = parse_notification_tray_state(state);
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  EXPECT_EQ(parsed.value(), expected_state());
}

TEST(TrayStateReadTest, EmptyPictureInArrayFormEqualsTheObjectForm) {
  auto from_array = parse_notification_tray_state(json::array({1, 0, nullptr, json::array()}));
  auto from_object = parse_notification_tray_state(
      json{{"version", 1}, {"totalUnread", 0}, {"activeOrganizationId", nullptr}, {"organizations", json::array()}});
  ASSERT_TRUE(from_array.ok()) << from_array.error().text;
  ASSERT_TRUE(from_object.ok()) << from_object.error().text;
  EXPECT_EQ(from_array.value(), from_object.value());
  EXPECT_FALSE(from_array.value().active_organization_id.has_value());
}

TEST(TrayStateReadTest, IgnoresKeysOutsideEachRecord) {
  json state = state_object();
  state["extra"] = true;
  state["organizations"][0]["badge"] = "x";
  state["organizations"][0]["action"]["note"] = 5;
  auto parsed = parse_notification_tray_state(state);
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  EXPECT_EQ(parsed.value(), expected_state());
}

TEST(TrayStateReadTest, AbsentOptionalFieldsMeanNone) {
  json state = state_object();
  state.erase("activeOrganizationId");
  state["organizations"][0].erase("logoUrl");
  auto parsed = parse_notification_tray_state(state);
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  EXPECT_FALSE(parsed.value().active_organization_id);
  EXPECT_FALSE(parsed.value().organizations[0].logo_url);
}

TEST(TrayStateReadTest, CountsAcceptTheWholeWidthOfTheirField) {
  json state = state_object();
  state["version"] = 255;
  state["totalUnread"] = 4294967295u;
  state["organizations"][0]["unreadCount"] = 4294967295u;
  auto parsed = parse_notification_tray_state(state);
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  EXPECT_EQ(parsed.value().version, 255);
  EXPECT_EQ(parsed.value().total_unread, 4294967295u);
}

TEST(TrayStateReadTest, ReadsEveryConnectionState) {
  const std::pair<const char*, TrayConnectionState> cases[] = {
      {"disconnected", TrayConnectionState::Disconnected}, {"connecting", TrayConnectionState::Connecting},
      {"retrying", TrayConnectionState::Retrying},         {"connected", TrayConnectionState::Connected},
      {"login-required", TrayConnectionState::LoginRequired},
  };
  for (const auto& [wire, state] : cases) {
    json value = state_object();
    value["organizations"][0]["connectionState"] = wire;
    auto parsed = parse_notification_tray_state(value);
    ASSERT_TRUE(parsed.ok()) << wire;
    EXPECT_EQ(parsed.value().organizations[0].connection_state, state) << wire;
  }
}

struct UnreadableCase {
  const char* what;
  json value;
  const char* problem;  // the start of the error text
};

TEST(TrayStateReadTest, RefusesUnreadableRecordsNamingTheField) {
  auto with = [](const json::json_pointer& where, json value) {
    json state = state_object();
    state[where] = std::move(value);
    return state;
  };
  auto without = [](const json::json_pointer& where) {
    json state = state_object();
    state[where.parent_pointer()].erase(where.back());
    return state;
  };
  const UnreadableCase cases[] = {
      {"a string", json("x"), "expected an object or an array"},
      {"three values", json::array({1, 0, nullptr}), "expected an array of 4 values"},
      {"five values", json::array({1, 0, nullptr, json::array(), 1}), "expected an array of 4 values"},
      {"optional value left out of an array", json::array({1, 0, json::array()}), "expected an array of 4"},
      {"version 256", with("/version"_json_pointer, 256), "version: expected an unsigned 8-bit integer"},
      {"version -1", with("/version"_json_pointer, -1), "version: expected an unsigned 8-bit integer"},
      {"version 1.0", with("/version"_json_pointer, 1.0), "version: expected an unsigned 8-bit integer"},
      {"version as text", with("/version"_json_pointer, "1"), "version: expected an unsigned 8-bit integer"},
      {"total above 32 bits", with("/totalUnread"_json_pointer, 4294967296u), "totalUnread: expected an unsigned 32"},
      {"fractional count", with("/organizations/0/unreadCount"_json_pointer, 2.5),
       "organizations[0].unreadCount: expected an unsigned 32-bit integer"},
      {"missing version", without("/version"_json_pointer), "version: missing required field"},
      {"missing organizations", without("/organizations"_json_pointer), "organizations: missing required field"},
      {"organizations not a list", with("/organizations"_json_pointer, json::object()), "organizations: expected an array"},
      {"active id a number", with("/activeOrganizationId"_json_pointer, 7), "activeOrganizationId: expected a string or null"},
      {"missing name", without("/organizations/0/organizationName"_json_pointer),
       "organizations[0].organizationName: missing required field"},
      {"logo a number", with("/organizations/0/logoUrl"_json_pointer, 1), "organizations[0].logoUrl: expected a string"},
      {"unknown connection state", with("/organizations/0/connectionState"_json_pointer, "online"),
       "organizations[0].connectionState: expected one of"},
      {"connection state in capitals", with("/organizations/0/connectionState"_json_pointer, "Connected"),
       "organizations[0].connectionState: expected one of"},
      {"missing action", without("/organizations/0/action"_json_pointer), "organizations[0].action: missing required field"},
      {"action of one value", with("/organizations/0/action"_json_pointer, json::array({"switch-organization"})),
       "organizations[0].action: expected an array of 2 values"},
      {"action id a number", with("/organizations/0/action/organizationId"_json_pointer, 1),
       "organizations[0].action.organizationId: expected a string"},
      {"keys in another case", [] {
         json state = state_object();
         state.erase("totalUnread");
         state["TotalUnread"] = 3;
         return state;
       }(), "totalUnread: missing required field"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_notification_tray_state(c.value);
    ASSERT_FALSE(parsed.ok()) << c.what;
    EXPECT_EQ(parsed.error().kind, TrayStateReadError::Unreadable) << c.what;
    EXPECT_TRUE(parsed.error().text.starts_with(c.problem)) << c.what << ": " << parsed.error().text;
  }
}

}  // namespace
}  // namespace qiro::tray

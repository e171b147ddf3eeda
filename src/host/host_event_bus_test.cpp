/*
 * Runs the event bus against a fake window system that records the scripts each window was asked
 * to evaluate. Tests register listeners, emit, and then count or compare those scripts; the last
 * two check the script text and the event name rules without a bus.
 */
#include "host_event_bus.h"

#include <gtest/gtest.h>

#include "host_bridge_script.h"
#include "host_test_support.h"

namespace qiro::lib {
namespace {

using nlohmann::ordered_json;

class EventBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each window exists both in the fake and in the bus, with a key derived from its label, so a
    // script carrying another window's key would show.
    for (const char* label : {"main", "notification-service", "qiro-toast"}) {
      ASSERT_TRUE(windows_.create_window(testing::page_spec(label)).ok());
      bus_.add_window(label, std::string("key-") + label);
    }
  }
  std::vector<std::string>& scripts(const std::string& label) { return windows_.window(label).scripts; }

  platform::FakeWindowSystem windows_;
  // Declared after the fake because it holds a reference to it.
  EventBus bus_{windows_};
};

TEST_F(EventBusTest, DeliversOnlyToWindowsThatListenWithTheSenderAdded) {
  const auto id = bus_.listen("notification-service", "qiro:toast-action");
  (void)bus_.listen("main", "qiro:other");
  // Key b comes before a on purpose: the comparison below also fails if the payload's keys get
  // sorted.
  bus_.emit("qiro:toast-action", ordered_json{{"b", 1}, {"a", 2}}, std::string("qiro-toast"));
  ASSERT_EQ(scripts("notification-service").size(), 1u);
  EXPECT_EQ(scripts("notification-service")[0],
            event_delivery_script("key-notification-service", "qiro:toast-action", ordered_json{{"b", 1}, {"a", 2}},
                                  std::string("qiro-toast")));
  EXPECT_TRUE(scripts("main").empty());
  EXPECT_TRUE(scripts("qiro-toast").empty());

  bus_.unlisten("notification-service", "qiro:toast-action", id);
  bus_.emit("qiro:toast-action", nullptr, std::nullopt);
  // Still 1, the script from the first emit, so the second one added nothing.
  EXPECT_EQ(scripts("notification-service").size(), 1u);
}

TEST_F(EventBusTest, EmitToReachesOneLabelAndAWindowThatDoesNotListenLosesIt) {
  (void)bus_.listen("main", "qiro:notification-tray");
  (void)bus_.listen("qiro-toast", "qiro:notification-tray");
  bus_.emit_to("main", "qiro:notification-tray", ordered_json{{"type", "show"}}, std::nullopt);
  // This window exists but has no listener; the next label names no window. Both calls must pass
  // quietly.
  bus_.emit_to("notification-service", "qiro:notification-tray", nullptr, std::nullopt);
  bus_.emit_to("nobody", "qiro:notification-tray", nullptr, std::nullopt);
  EXPECT_EQ(scripts("main").size(), 1u);
  EXPECT_TRUE(scripts("qiro-toast").empty());
  EXPECT_TRUE(scripts("notification-service").empty());
}

TEST_F(EventBusTest, ListenersGoWithTheirDocumentAndAnotherWindowCannotUnlistenThem) {
  const auto id = bus_.listen("main", "e");
  // Right id and event but wrong window, then right window and id but wrong event: neither may
  // remove the listener.
  bus_.unlisten("qiro-toast", "e", id);
  bus_.unlisten("main", "other", id);
  EXPECT_EQ(bus_.listener_count("main"), 1u);
  bus_.clear_listeners("main");
  EXPECT_EQ(bus_.listener_count("main"), 0u);
  bus_.emit("e", nullptr, std::nullopt);
  EXPECT_TRUE(scripts("main").empty());
  EXPECT_NE(bus_.listen("main", "e"), id);  // ids are never reused
}

TEST(EventDelivery, PayloadIsDataWrittenAsAsciiJson) {
  const std::string script = event_delivery_script(
      "k", "e", ordered_json{{"text", "</script>\u2028\"); alert(1); (\"\xD9\x82"}}, std::string("main"));
  EXPECT_EQ(script,
            "window.__QIRO_HOST_DELIVER__ && window.__QIRO_HOST_DELIVER__(\"k\", "
            "{\"event\":\"e\",\"payload\":{\"text\":\"</script>\\u2028\\\"); alert(1); (\\\"\\u0642\"},"
            "\"source\":\"main\"});");
  EXPECT_NE(event_delivery_script("k", "e", nullptr, std::nullopt).find("\"source\":null"), std::string::npos);
}

TEST(EventNames, UseTheWindowLabelAlphabet) {
  EXPECT_TRUE(is_valid_event_name("qiro:desktop-state"));
  EXPECT_TRUE(is_valid_event_name("a/b_c"));
  EXPECT_FALSE(is_valid_event_name(""));
  EXPECT_FALSE(is_valid_event_name("with space"));
  EXPECT_FALSE(is_valid_event_name("x'); alert(1)//"));
}

}  // namespace
}  // namespace qiro::lib

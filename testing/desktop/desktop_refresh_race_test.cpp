// The real executable's two start-up windows refreshing one organisation's session at the same
// instant, each through the application's own refresh road, against the local test service.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "base_test_paths.h"
#include "desktop_harness.h"

namespace qiro::desktop_test {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

#if QIRO_DEVELOPMENT_BUILD
TEST(DesktopRefreshRace, TheMainAndServiceWindowsRefreshingAtOnceSendOneRefresh) {
  Session session(/*window_manager=*/false);
  const fs::path folder = session.root() / "service";
  fs::create_directories(folder);
  Process service({QIRO_NODE_EXECUTABLE, QIRO_TSX_CLI, QIRO_REFRESH_RACE_SERVICE, folder.string()}, {},
                  session.root() / "service.log");
  ASSERT_TRUE(eventually([&] { return fs::exists(folder / "service.json"); }, 30s)) << session.log("service.log");

  session.set_client_variable("QIRO_DEV_CERTIFICATE", (folder / "service.pem").string());
  session.set_client_variable("QIRO_PROBE_REFRESH", read_text(folder / "service.json"));
  Process client = session.start_client();

  const auto has_result = [](const Report&) { return true; };
  const auto main = session.wait_for("main", "refresh-result", has_result, 90s);
  const auto background = session.wait_for("notification-service", "refresh-result", has_result, 30s);
  ASSERT_TRUE(main && background) << session.log();
  ASSERT_FALSE(main->data.contains("error")) << main->data.dump();
  ASSERT_FALSE(background->data.contains("error")) << background->data.dump();

  SCOPED_TRACE("main: " + main->data.dump() + "\nservice: " + background->data.dump());
  const auto refreshes = nlohmann::json::parse(read_text(folder / "refreshes"));
  // One rotation: a second one would have sent the spent token and ended the session.
  EXPECT_EQ(refreshes["count"], 1);
  // Both windows had begun before the service answered the refresh: they raced.
  ASSERT_TRUE(refreshes["firstAt"].is_number());
  const auto answered = refreshes["firstAt"].get<std::int64_t>() + refreshes["holdMs"].get<std::int64_t>();
  EXPECT_LT(main->data["startedAt"].get<std::int64_t>(), answered);
  EXPECT_LT(background->data["startedAt"].get<std::int64_t>(), answered);
  // Each ends with the one new token, and the service still accepts it.
  EXPECT_EQ(main->data["tokenDigest"], background->data["tokenDigest"]);
  EXPECT_EQ(main->data["summaryStatus"], 200);
  EXPECT_EQ(background->data["summaryStatus"], 200);
}
#endif

}  // namespace
}  // namespace qiro::desktop_test

/*
 * Checks the configuration record as the application would build it from the embedded assets and
 * this build's shell settings. The tests share one record and only read it, so they can run in any
 * order.
 */
#include "config_context.h"

#include <gtest/gtest.h>

namespace qiro::config {
namespace {

// Built on first use and kept for the whole run. If a value can't be built, the test process ends
// with code 101 instead of reporting a failed test.
const GeneratedContext& context() {
  static const GeneratedContext c = build_generated_context(embedded_assets());
  return c;
}

TEST(GeneratedContextTest, NamesTheApplication) {
  EXPECT_EQ(context().identity.product_name, "QiroDesk");
  EXPECT_EQ(context().identity.identifier, "com.qiro.desk");
  EXPECT_EQ(context().package.version.to_string(), "0.2.44");
  EXPECT_EQ(context().package.version.minor, 2u);
  EXPECT_EQ(context().package.package_name, "qiro-desk");
  // The first byte of a PNG signature is 0x89, so the letter P stands at index 1.
  EXPECT_FALSE(context().default_window_icon.empty());
  // PNG signature
  EXPECT_EQ(context().default_window_icon[1], 'P');
}

TEST(GeneratedContextTest, PolicyIsTheShippedText) {
  // The literal is split at other places than in the source. Only the joined text counts, so a
  // space lost at a seam shows up here.
  EXPECT_EQ(context().content_security_policy,
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' asset: "
            "http://asset.localhost data: blob: https:; font-src 'self' data:; media-src 'self' asset: "
            "http://asset.localhost data: blob: https:; connect-src 'self' ipc: http://ipc.localhost https: wss:; "
            "worker-src 'self' blob:; frame-ancestors 'none'; base-uri 'self'; form-action 'self'; object-src "
            "'none'");
  EXPECT_EQ(context().content_security_policy.size(), 389u);
}

TEST(GeneratedContextTest, MainWindowOpensCentredAboveItsMinimum) {
  const auto* main = context().window("main");
  ASSERT_NE(main, nullptr);
  // Compares addresses: main is first in creation order, and window returns the stored element,
  // not a copy.
  EXPECT_EQ(&context().windows.front(), main);
  EXPECT_EQ(main->url, "index.html");
  EXPECT_EQ(main->width, 1440);
  EXPECT_EQ(main->height, 760);
  // The minimum is optional; an unset one compares unequal to a number, so this also proves that
  // it is set.
  EXPECT_EQ(main->min_width, 1120);
  EXPECT_EQ(main->min_height, 680);
  EXPECT_TRUE(main->center && main->visible && main->focus && main->resizable && main->decorations);
  EXPECT_FALSE(main->drag_drop_enabled);
  // Tests that the optional is unset, which differs from being set to Disabled.
  EXPECT_FALSE(main->background_throttling);
}

TEST(GeneratedContextTest, ServiceWindowStaysHiddenAndAwake) {
  // Fatal, since the next line indexes the second window.
  ASSERT_EQ(context().windows.size(), 2u);
  const auto& service = context().windows[1];
  EXPECT_EQ(service.label, "notification-service");
  EXPECT_EQ(service.url, "notification-service.html");
  EXPECT_EQ(service.title, "QiroDesk Notification Service");
  // Passes only if all five flags are off.
  EXPECT_FALSE(service.visible || service.focus || service.focusable || service.decorations || service.resizable);
  EXPECT_TRUE(service.skip_taskbar);
  EXPECT_EQ(service.background_throttling, BackgroundThrottling::Disabled);
  EXPECT_EQ(service.width, 1);
  EXPECT_FALSE(service.min_width);
}

TEST(GeneratedContextTest, UpdaterSettingsComeFromTheBuild) {
  EXPECT_TRUE(context().updater.endpoints.empty());
  EXPECT_EQ(context().updater.windows_install_mode, "quiet");
  // Compared with the setting itself, so the test holds for whatever key the build was given.
  EXPECT_EQ(context().updater.pubkey, shell_build_settings().update_pubkey);
}

}  // namespace
}  // namespace qiro::config

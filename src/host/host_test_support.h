#pragma once
// Shared pieces of the host's unit tests: the real configuration record over the real asset
// table, and one set of platform fakes.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "config_context.h"
#include "platform_autostart_fake.h"
#include "platform_desktop_notifier_fake.h"
#include "platform_launcher_badge_fake.h"
#include "platform_opener_fake.h"
#include "platform_window_system_fake.h"

namespace qiro::lib::testing {

inline const config::GeneratedContext& real_context() {
  static const config::GeneratedContext context = config::build_generated_context(config::embedded_assets());
  return context;
}

struct Fakes {
  platform::FakeWindowSystem windows;
  platform::FakeUrlOpener opener;
  platform::FakeLaunchAtLogin launch_at_login;
  platform::FakeLauncherBadge badge;
  platform::FakeDesktopNotifier notifier;
};

inline platform::WindowSpec page_spec(std::string label, std::string url = "qiro://localhost/index.html") {
  platform::WindowSpec spec;
  spec.label = std::move(label);
  spec.url = std::move(url);
  return spec;
}

}  // namespace qiro::lib::testing

#include "platform_installer_linux.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform_temporary_directory.h"

namespace qiro::platform {
namespace {

void expect_unsupported(const InstallerError& error) {
  EXPECT_EQ(error.kind, InstallerErrorKind::Unsupported);
  EXPECT_EQ(error.text, "installing desktop updates is not supported on Linux");
}

TEST(LinuxInstallerTest, EveryStepAnswersAClearErrorAndNothingRuns) {
  LinuxInstaller installer;
  auto program = installer.windows_installer_program();
  ASSERT_FALSE(program.ok());
  expect_unsupported(program.error());

  const std::uint8_t bytes[] = {'M', 'Z'};
  auto written = installer.write_payload("qiro-desk-update-0.2.45.exe", bytes);
  ASSERT_FALSE(written.ok());
  expect_unsupported(written.error());

  const testing::TemporaryDirectory folder;
  const auto marker = folder.path() / "ran";
  auto started = installer.start({"/usr/bin/touch", "\"/usr/bin/touch\" \"" + marker.string() + "\""});
  ASSERT_FALSE(started.ok());
  expect_unsupported(started.error());
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace qiro::platform

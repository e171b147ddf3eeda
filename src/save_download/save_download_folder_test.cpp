/*
 * Checks the user's downloads folder in two states of one process: without a configuration, where
 * it is Downloads in the home folder, and with a user-dirs.dirs entry. The environment must be set
 * first, and GLib's cache is reloaded before each lookup.
 */
#include "save_download_folder.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>
#include <fstream>

#include "platform_temporary_directory.h"

namespace qiro::save_download {
namespace {

TEST(UserDownloadsFolderTest, IsTheXdgDownloadDirectoryElseDownloadsInHome) {
  const platform::testing::TemporaryDirectory folder;
  const std::filesystem::path& home = folder.path();
  // Before GLib first reads them: they stay for the life of the process.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  // The stream below does not create missing folders, so config must exist before user-dirs.dirs
  // is written.
  std::filesystem::create_directories(home / "config");

  g_reload_user_special_dirs_cache();
  auto fallback = user_downloads_folder();
  ASSERT_TRUE(fallback.ok());
  EXPECT_EQ(fallback.value(), home / "Downloads");
  EXPECT_EQ(download_folder_in(fallback.value()), home / "Downloads" / "QiroDesk");

  std::ofstream(home / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/\u062f\u0627\u0646\u0644\u0648\u062f\"\n";
  g_reload_user_special_dirs_cache();
  auto configured = user_downloads_folder();
  ASSERT_TRUE(configured.ok());
  EXPECT_EQ(configured.value(), home / "\u062f\u0627\u0646\u0644\u0648\u062f");
  EXPECT_FALSE(std::filesystem::exists(configured.value())) << "resolving never creates the folder";
}

}  // namespace
}  // namespace qiro::save_download

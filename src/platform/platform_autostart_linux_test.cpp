/*
 * Checks the autostart entry on a real file system inside a temporary directory. The central test
 * writes entries for awkward paths and undoes each layer of escaping with GLib's parsers, so the
 * writer is judged by an independent reader and not by a copy of its own rules. The others cover
 * the enable and disable cycle, refused input, a missing folder and the choice of folder from the
 * environment.
 */
#include "platform_autostart_linux.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform_temporary_directory.h"

namespace qiro::platform {
namespace {

namespace fs = std::filesystem;

// Each test gets its own directory; root_ is initialised from folder_ and so must stay declared
// after it.
class LinuxLaunchAtLoginTest : public ::testing::Test {
 protected:
  // A real program at the path, so the desktop-entry reader accepts the entry.
  fs::path program(const std::string& name) const {
    fs::path path = root_ / name;
    // Names such as "bin/qirodesk" contain folders, which must exist before the copy.
    fs::create_directories(path.parent_path());
    fs::copy_file("/bin/true", path);
    return path;
  }

  const testing::TemporaryDirectory folder_;
  const fs::path root_ = folder_.path();
};

TEST_F(LinuxLaunchAtLoginTest, EnableWritesAnEntryDisableRemovesIt) {
  LinuxLaunchAtLogin autostart(root_ / "config" / "autostart", "com.qiro.desk", "QiroDesk", program("bin/qirodesk"));
  // The autostart folder does not exist yet at this point, so this also shows that a missing
  // folder reads as off and that enable() creates it.
  EXPECT_FALSE(autostart.is_enabled().value());
  ASSERT_TRUE(autostart.enable().ok());
  EXPECT_TRUE(autostart.is_enabled().value());
  EXPECT_EQ(autostart.entry_path(), root_ / "config" / "autostart" / "com.qiro.desk.desktop");
  ASSERT_TRUE(autostart.enable().ok());  // twice is fine
  ASSERT_TRUE(autostart.disable().ok());
  EXPECT_FALSE(autostart.is_enabled().value());
  EXPECT_TRUE(autostart.disable().ok());  // so is disabling what is off
  // Nothing is left behind.
  EXPECT_TRUE(fs::is_empty(root_ / "config" / "autostart"));
}

// The entry must start exactly this program, however odd its path, as a desktop session reads
// it: key-file unescaping, then the quoting rule of Exec, then "%%" as a literal "%".
TEST_F(LinuxLaunchAtLoginTest, EntryStartsTheExecutableByItsExactPath) {
  // Together these hold the characters that need care: a space, the four escaped inside quotes
  // (double quote, dollar, backtick, backslash) and the percent sign.
  for (const std::string name : {"plain/qirodesk", "with space/Qiro Desk", "quote\"dollar$back`tick/q", "back\\slash/100%/q"}) {
    const fs::path executable = program(name);
    LinuxLaunchAtLogin autostart(root_ / "autostart", "com.qiro.desk", "QiroDesk", executable);
    ASSERT_TRUE(autostart.enable().ok()) << name;
    GKeyFile* entry = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(entry, autostart.entry_path().c_str(), G_KEY_FILE_NONE, nullptr)) << name;
    // g_key_file_get_string undoes the key-file layer, turning each doubled backslash into one;
    // the shell parser below then removes the quotes and the remaining backslashes.
    gchar* exec = g_key_file_get_string(entry, "Desktop Entry", "Exec", nullptr);
    ASSERT_NE(exec, nullptr);
    gint argc = 0;
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(exec, &argc, &argv, nullptr)) << exec;
    std::string program_path = argv[0];
    // Searching on from at + 1 steps past the "%" just put in place, so it is not paired with the
    // next one: "%%%%" becomes "%%", not "%".
    for (std::size_t at = program_path.find("%%"); at != std::string::npos; at = program_path.find("%%", at + 1)) {
      program_path.replace(at, 2, "%");
    }
    EXPECT_EQ(program_path, executable.native()) << exec;
    EXPECT_EQ(argc, 1) << "no extra arguments: " << exec;
    g_strfreev(argv);
    g_free(exec);
    g_key_file_free(entry);
    // Paths with a percent sign are checked by the steps above alone.
    if (name.find('%') == std::string::npos) {
      // GLib's own reader accepts it as a launchable entry.
      GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(autostart.entry_path().c_str());
      ASSERT_NE(info, nullptr) << name;
      EXPECT_STREQ(g_app_info_get_name(G_APP_INFO(info)), "QiroDesk");
      g_object_unref(info);
    }
  }
}

TEST_F(LinuxLaunchAtLoginTest, RefusesAPathNoEntryCanHold) {
  // Written out unchecked, the newline would give the entry a second Exec line naming another
  // program.
  LinuxLaunchAtLogin autostart(root_ / "autostart", "com.qiro.desk", "QiroDesk", "/opt/q\nExec=/bin/evil");
  auto enabled = autostart.enable();
  ASSERT_FALSE(enabled.ok());
  EXPECT_EQ(enabled.error().kind, PlatformError::InvalidInput);
  EXPECT_FALSE(fs::exists(root_ / "autostart" / "com.qiro.desk.desktop"));
}

TEST_F(LinuxLaunchAtLoginTest, WithoutAFolderEveryCallFails) {
  LinuxLaunchAtLogin autostart(fs::path(), "com.qiro.desk", "QiroDesk", program("q"));
  EXPECT_EQ(autostart.enable().error().kind, PlatformError::Unavailable);
  EXPECT_EQ(autostart.is_enabled().error().kind, PlatformError::Unavailable);
}

TEST(AutostartFolder, FollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied because the setenv calls below may invalidate the pointer that getenv returned.
  const std::string restore = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/home/u/.cfg", 1);
  EXPECT_EQ(default_autostart_folder(), fs::path("/home/u/.cfg/autostart"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  // The relative value must be ignored in favour of HOME, which can be checked only where HOME
  // itself is absolute.
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::path(home).is_absolute()) {
    EXPECT_EQ(default_autostart_folder(), fs::path(home) / ".config" / "autostart");
  }
  // A variable that was unset is unset again, not left as an empty string, so later tests see the
  // same environment.
  if (saved) ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace qiro::platform

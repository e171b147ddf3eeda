/*
 * Pins down which error a user sees when the updater is built from incomplete or unusable
 * settings. The first two tests call read_updater_settings alone; the rest go through
 * build_desktop_updater, which reads the same settings, then parses the endpoint, checks its
 * scheme and last checks the install mode. Expected errors are compared as whole texts, so both
 * the wording and the order of the checks are fixed here.
 */
#include "self_update_settings.h"

#include <gtest/gtest.h>

#include "self_update_updater.h"

namespace qiro::self_update {
namespace {

// Written out in full instead of being joined from the setting-name constants, so that renaming a
// setting or rewording the error fails a test.
constexpr const char* kKeyMissing = "QIRO_UPDATE_PUBKEY is not configured for this desktop build";
constexpr const char* kEndpointMissing = "QIRO_UPDATE_ENDPOINT is not configured for this desktop build";
constexpr const char* kInsecure = "The configured updater endpoint must use a secure protocol like `https`.";
constexpr const char* kEndpoint = "https://downloads.example.com/downloads/updater-latest.json";

// "quiet" is the one mode build_desktop_updater accepts, so a failure in a test using this comes
// from the build settings.
config::UpdaterSettings facility() { return {{}, "", "quiet"}; }

TEST(UpdaterSettingsTest, KeyIsCheckedBeforeEndpointAndBlankMeansUnset) {
  struct Case {
    const char* pubkey;
    const char* endpoint;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"", "", kKeyMissing},
      {"  \t\n", "", kKeyMissing},
      {"", kEndpoint, kKeyMissing},
      {"\u00a0\u2003", kEndpoint, kKeyMissing},  // no-break and em spaces are white space too
      {"cHVibGljIGtleQ==", "", kEndpointMissing},
      {"cHVibGljIGtleQ==", " \r\n ", kEndpointMissing},
      {"cHVibGljIGtleQ==", kEndpoint, nullptr},
  };
  for (const auto& c : cases) {
    // The endpoint comes first in the build settings, the reverse of Case. Both are plain texts,
    // so swapping them would still compile.
    auto settings = read_updater_settings({c.endpoint, c.pubkey});
    if (c.error) {
      ASSERT_FALSE(settings.ok()) << '"' << c.pubkey << "\" / \"" << c.endpoint << '"';
      EXPECT_EQ(settings.error().text, c.error) << '"' << c.pubkey << "\" / \"" << c.endpoint << '"';
      EXPECT_EQ(settings.error().kind, UpdateErrorKind::Settings);
    } else {
      ASSERT_TRUE(settings.ok()) << settings.error().text;
    }
  }
}

TEST(UpdaterSettingsTest, TextsComeBackExactlyAsBuiltIn) {
  auto settings = read_updater_settings({"  https://x.example/m.json \n", "\tkey "});
  ASSERT_TRUE(settings.ok());
  EXPECT_EQ(settings.value().endpoint, "  https://x.example/m.json \n");
  EXPECT_EQ(settings.value().pubkey, "\tkey ");
}

// Each endpoint is paired with the first check it fails. The first row has no key and an http
// endpoint, and the key error wins. The literal with \xbc is split in two because the "c" after it
// would otherwise be read as part of the escape.
TEST(BuildDesktopUpdaterTest, SettingsThenEndpointParseThenHttps) {
  struct Case {
    const char* pubkey;
    const char* endpoint;
    const char* error;
  } cases[] = {
      {"", "http://downloads.example.com/m.json", kKeyMissing},
      {"k", "   ", kEndpointMissing},
      {"k", "downloads/updater-latest.json", "invalid updater endpoint: relative URL without a base"},
      {"k", "https://", "invalid updater endpoint: empty host"},
      {"k", "https://downloads.example.com:99999/m.json", "invalid updater endpoint: invalid port number"},
      {"k", "https://exa mple.com/m.json", "invalid updater endpoint: invalid domain character"},
      {"k", "https://[::1/m.json", "invalid updater endpoint: invalid IPv6 address"},
      {"k", "https://b\xc3\xbc" "cher.example/m.json",
       "invalid updater endpoint: international domain names are not supported"},
      {"k", "http://downloads.example.com/downloads/updater-latest.json", kInsecure},
      {"k", "ftp://downloads.example.com/m.json", kInsecure},
      {"k", "file:///srv/updater-latest.json", kInsecure},
      {"k", " Mailto:updates@example.com", kInsecure},
      {"k", "wss://downloads.example.com/m.json", kInsecure},
  };
  for (const auto& c : cases) {
    auto updater = build_desktop_updater({c.endpoint, c.pubkey}, facility());
    ASSERT_FALSE(updater.ok()) << c.endpoint;
    EXPECT_EQ(updater.error().text, c.error) << c.endpoint;
  }
}

TEST(BuildDesktopUpdaterTest, KeepsTheKeyTextAndTheParsedEndpoint) {
  auto updater = build_desktop_updater({"  HTTPS://Downloads.Example.COM:443/downloads/updater-latest.json", "key text"},
                                       facility());
  ASSERT_TRUE(updater.ok()) << updater.error().text;
  // The outer spaces are gone, scheme and host are in lower case, and port 443 is dropped as the
  // default of https.
  EXPECT_EQ(updater.value().endpoint().href(), "https://downloads.example.com/downloads/updater-latest.json");
  EXPECT_EQ(updater.value().pubkey(), "key text");
  EXPECT_EQ(updater.value().install_mode(), InstallMode::Quiet);
}

TEST(BuildDesktopUpdaterTest, RefusesAnInstallModeItCannotCarryOut) {
  // Key and endpoint are valid here, so the check of the mode, which comes last, is reached.
  auto updater = build_desktop_updater({kEndpoint, "k"}, {{}, "", "passive"});
  ASSERT_FALSE(updater.ok());
  EXPECT_EQ(updater.error().text, "unsupported updater install mode: passive");
}

}  // namespace
}  // namespace qiro::self_update

/*
 * Pins the rules that decide whether a profile or a whole envelope may be stored, and the exact
 * error text each refusal gives. The tests climb from single values (identifiers, origins, logo
 * addresses) through one profile to the envelope, whose check applies the smaller rules to its
 * members. Many profile and envelope cases break two rules at once, so the expected text also
 * fixes the order of the checks. The last test ties error texts to kinds in both directions. No
 * test touches the disk or shares state with another.
 */
#include "notification_storage_profile_rules.h"

#include <gtest/gtest.h>

#include "notification_storage_test_support.h"

namespace qiro::notification_storage {
namespace {

using test_support::sample_profile;
using Kind = NotificationProfileErrorKind;

// Labels of 63 bytes joined by dots: four of them make 255 bytes, so cut to the size wanted.
std::string dotted_name(std::size_t bytes) {
  // The length grows 63, 127, 191, 255. Cutting to 253 leaves a last label of 61 bytes and cutting
  // to 254 leaves 62, so every label stays within 63 bytes and total length is what separates the
  // two sizes. The size must be at least 1, because back() needs a character.
  std::string name;
  while (name.size() < bytes) name += (name.empty() ? "" : ".") + std::string(62, 'a') + "b";
  name.resize(bytes);
  if (name.back() == '.') name.back() = 'c';
  return name;
}

TEST(OrganizationIdTest, AcceptsAndRefusesByTheRule) {
  // Holds both upper limits exactly: a label of 63 bytes and a name of 253. Digits alone, a single
  // label and doubled inner hyphens also pass.
  const std::string valid[] = {
      "a",
      "example.com",
      "10.0.0.1",
      "a-b.c--d.e",
      "xn--mgba3a4f16a",
      std::string(63, 'a'),
      std::string(63, 'a') + "." + std::string(63, 'b'),
      dotted_name(253),
  };
  // The explicit length in the last entry matters: built from the plain literal, the string would
  // stop at the NUL and become "exa", a valid identifier.
  const std::string invalid[] = {
      "",
      dotted_name(254),
      std::string(64, 'a'),
      std::string(64, 'a') + ".com",
      ".example.com",
      "example.com.",
      "example..com",
      ".",
      "-example.com",
      "example-.com",
      "example.-com",
      "Example.com",
      "example.coM",
      " example.com",
      "example.com ",
      "exa mple.com",
      "exa_mple.com",
      "\u00e9xample.com",
      "example.com\n",
      std::string("exa\0mple", 8),
  };
  // Guards the helper first: with a wrong length, the limit cases below would no longer test the
  // limit.
  ASSERT_EQ(dotted_name(253).size(), 253u);
  ASSERT_EQ(dotted_name(254).size(), 254u);
  for (const auto& id : valid) {
    EXPECT_TRUE(is_valid_organization_id(id)) << id;
    EXPECT_OK(validate_organization_id(id));
  }
  for (const auto& id : invalid) {
    // The quotes make an empty identifier or a leading or trailing space visible in the failure
    // message.
    EXPECT_FALSE(is_valid_organization_id(id)) << '"' << id << '"';
    EXPECT_ERROR_TEXT(validate_organization_id(id), "invalid Organization ID");
  }
}

TEST(SecureOriginTest, AcceptsOnlyBareOriginsOfTheExpectedScheme) {
  struct Case {
    std::string value;
    std::string scheme;
    bool accepted;
  };
  const Case cases[] = {
      {"https://api.example.com", "https", true},  // no slash: the path is "/" once parsed
      {"https://api.example.com/", "https", true},
      {"https://api.example.com:8443", "https", true},
      {"HTTPS://API.Example.COM", "https", true},
      {"https://10.0.0.5:1/", "https", true},
      {"https://[2001:db8::1]/", "https", true},
      {"wss://notify.example.com", "wss", true},
      {"wss://notify.example.com:443/", "wss", true},
      {"http://localhost", "https", true},
      {"http://localhost:3000", "https", true},
      {"http://127.0.0.1:8080/", "https", true},
      {"http://[::1]:8080", "https", true},
      {"http://LOCALHOST", "https", true},
      {"http://0x7f.0.0.1", "https", true},  // written as 127.0.0.1 once parsed
      {"http://[0:0::1]", "https", true},    // written as [::1] once parsed
      {"ws://localhost:8787", "wss", true},
      {"ws://127.0.0.1", "wss", true},
      {"ws://[::1]", "wss", true},
      {"http://example.com", "https", false},
      {"http://127.0.0.2", "https", false},
      {"http://localhost.", "https", false},
      {"http://[::ffff:127.0.0.1]", "https", false},
      {"ws://localhost", "https", false},
      {"http://localhost", "wss", false},
      {"https://notify.example.com", "wss", false},
      {"wss://api.example.com", "https", false},
      {"ftp://api.example.com", "https", false},
      {"https://api.example.com/v1", "https", false},
      {"https://api.example.com//", "https", false},
      {"https://api.example.com?", "https", false},
      {"https://api.example.com/?a=1", "https", false},
      {"https://api.example.com#", "https", false},
      {"https://api.example.com/#top", "https", false},
      {"https://user@api.example.com", "https", false},
      {"https://user:pw@api.example.com", "https", false},
      {"https://:pw@api.example.com", "https", false},
      {"https://", "https", false},
      {"api.example.com", "https", false},
      {"", "https", false},
      {"https://exa mple.com", "https", false},
      {"https://api.example.com:65536", "https", false},
      {"file:///etc", "https", false},
      {"javascript:alert(1)", "https", false},
  };
  for (const auto& c : cases) {
    auto checked = validate_secure_origin("apiOrigin", c.value, c.scheme);
    EXPECT_EQ(checked.ok(), c.accepted) << c.value << " as " << c.scheme;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error().kind, Kind::InvalidOrigin);
      // The text carries the field name passed as the first argument, not the refused value.
      EXPECT_EQ(checked.error().text, "invalid secure origin: apiOrigin");
    }
  }
}

TEST(LogoUrlTest, WantsHttpsWithAHostAndNoCredentials) {
  struct Case {
    std::string value;
    bool accepted;
  };
  // Unlike an origin, a logo address may have a path, query and fragment.
  const Case cases[] = {
      {"https://cdn.example.com/logo.png?v=2#x", true},
      {"https://cdn.example.com:8443/a/b", true},
      {"https://cdn.example.com", true},
      {"http://cdn.example.com/logo.png", false},
      {"http://localhost/logo.png", false},  // no loopback exception
      {"https://user@cdn.example.com/logo.png", false},
      {"https://:pw@cdn.example.com/logo.png", false},
      {"data:image/png;base64,AAAA", false},
      {"/logo.png", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto checked = validate_logo_url(c.value);
    EXPECT_EQ(checked.ok(), c.accepted) << c.value;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error().text, "invalid secure origin: logoUrl");
    }
  }
}

TEST(ProfileRuleTest, ReportsTheFirstFailureInRuleOrder) {
  // Each call builds a fresh sample and hands it to the change by reference, so one case's edits
  // cannot reach another.
  auto with = [](auto change) {
    NotificationProfile profile = sample_profile("example.com");
    change(profile);
    return profile;
  };
  struct Case {
    NotificationProfile profile;
    std::string text;
  };
  // The order fixed here is identifier, title, connection label, API origin, chat origin, socket
  // origin, logo. The title of a space and U+3000 counts as blank. The one of 511 letters and two
  // spaces is refused at 513 bytes, so length is measured before any trimming.
  const Case cases[] = {
      {with([](auto& p) { p.organization_id = "Bad"; p.title = ""; }), "invalid Organization ID"},
      {with([](auto& p) { p.title = " \u3000"; p.api_origin = "http://x"; }), "invalid profile field: title"},
      {with([](auto& p) { p.title = std::string(513, 'a'); }), "invalid profile field: title"},
      {with([](auto& p) { p.title = std::string(511, 'a') + "  "; }), "invalid profile field: title"},
      {with([](auto& p) { p.connection_label = ""; p.api_origin = "http://x"; }),
       "invalid profile field: connectionLabel"},
      {with([](auto& p) { p.connection_label = std::string(513, 'a'); }), "invalid profile field: connectionLabel"},
      {with([](auto& p) { p.api_origin = "https://a/x"; p.chat_api_origin = "bad"; }), "invalid secure origin: apiOrigin"},
      {with([](auto& p) { p.chat_api_origin = "wss://a"; p.notification_socket_origin = "bad"; }),
       "invalid secure origin: chatApiOrigin"},
      {with([](auto& p) { p.notification_socket_origin = "https://a"; p.logo_url = "http://a"; }),
       "invalid secure origin: notificationSocketOrigin"},
      {with([](auto& p) { p.logo_url = "http://cdn.example.com/logo.png"; }), "invalid secure origin: logoUrl"},
  };
  for (const auto& c : cases) EXPECT_ERROR_TEXT(validate_notification_profile(c.profile), c.text);

  EXPECT_OK(validate_notification_profile(with([](auto& p) { p.title = std::string(512, 'a'); })));
  // Spaces around a title are accepted as long as something else is in it.
  EXPECT_OK(validate_notification_profile(with([](auto& p) { p.title = "  \u0634\u0631\u06a9\u062a  "; })));
  EXPECT_OK(validate_notification_profile(with([](auto& p) { p.logo_url = "https://cdn.example.com/l.png?x=1"; })));
}

NotificationProfilesEnvelope envelope_of(std::vector<NotificationProfile> profiles,
                                         std::optional<std::string> active = std::nullopt) {
  // The values follow the order of the envelope's fields: version, active organisation, profiles.
  return {kProfilesEnvelopeVersion, std::move(active), std::move(profiles)};
}

std::vector<NotificationProfile> background_profiles(int count) {
  std::vector<NotificationProfile> profiles;
  for (int i = 0; i < count; ++i) profiles.push_back(sample_profile("org" + std::to_string(i) + ".example", true));
  return profiles;
}

TEST(EnvelopeRuleTest, AcceptsTheEmptyListAndUpToTwentyBackgroundProfiles) {
  EXPECT_OK(validate_profiles_envelope(envelope_of({})));
  auto twenty = background_profiles(20);
  // Brings the list to 21 profiles with 20 background-enabled: the limit counts the enabled ones,
  // not the list.
  twenty.push_back(sample_profile("quiet.example"));
  EXPECT_OK(validate_profiles_envelope(envelope_of(twenty, "quiet.example")));
}

TEST(EnvelopeRuleTest, ReportsTheFirstFailureInRuleOrder) {
  auto twenty_one = background_profiles(21);
  auto twenty_one_with_bad = twenty_one;
  twenty_one_with_bad[20].title = "";
  auto twenty_one_with_repeat = twenty_one;
  // org3.example is already in the list, so this breaks both the uniqueness rule and the limit.
  twenty_one_with_repeat.push_back(sample_profile("org3.example"));
  auto repeat_then_bad = std::vector{sample_profile("a.example"), sample_profile("a.example"), sample_profile("b")};
  repeat_then_bad[2].title = "";

  // The bad identifier shows that the version is checked before any profile.
  NotificationProfilesEnvelope version_two = envelope_of({sample_profile("Bad")});
  version_two.version = 2;

  struct Case {
    NotificationProfilesEnvelope envelope;
    std::string text;
  };
  // Profiles are walked in list order, with repeats found on the same walk: the repeat at index 1
  // is reported before the empty title at index 2. The background limit follows, then the form of
  // the active identifier, and last whether it is listed.
  const Case cases[] = {
      {version_two, "unsupported notification profile envelope version"},
      {envelope_of({sample_profile("a.example"), sample_profile("Bad")}), "invalid Organization ID"},
      {envelope_of(repeat_then_bad), "notification profile storage is corrupt"},
      {envelope_of(twenty_one), "at most 20 Organizations may be background-enabled"},
      {envelope_of(twenty_one_with_bad), "invalid profile field: title"},
      {envelope_of(twenty_one_with_repeat), "notification profile storage is corrupt"},
      {envelope_of(twenty_one, "Bad"), "at most 20 Organizations may be background-enabled"},
      {envelope_of({sample_profile("a.example")}, "b.example"), "Organization profile not found"},
      {envelope_of({sample_profile("a.example")}, "A.example"), "invalid Organization ID"},
      {envelope_of({}, "Not Valid"), "invalid Organization ID"},
      {envelope_of({}, "a.example"), "Organization profile not found"},
  };
  for (const auto& c : cases) EXPECT_ERROR_TEXT(validate_profiles_envelope(c.envelope), c.text);
}

TEST(ProfileErrorTest, DebugFormNamesTheVariantAndItsPayload) {
  EXPECT_EQ(debug_text(profile_error(Kind::InvalidOrganizationId)), "InvalidOrganizationId");
  EXPECT_EQ(debug_text(profile_error(Kind::InvalidField, "title")), "InvalidField(title)");
  EXPECT_EQ(debug_text(profile_error(Kind::InvalidOrigin, "logoUrl")), "InvalidOrigin(logoUrl)");
  EXPECT_EQ(debug_text(profile_error(Kind::Storage, "Permission denied")), "Storage(Permission denied)");
  EXPECT_EQ(debug_text(profile_error(Kind::CorruptStorage)), "CorruptStorage");
  // Walks the kinds by number up to Storage, so a kind added after Storage would go untested
  // unless this bound moves. All get a payload, and each text must lead back to its own kind.
  for (int k = 0; k <= static_cast<int>(Kind::Storage); ++k) {
    auto error = profile_error(static_cast<Kind>(k), "x");
    auto found = profile_error_from_text(error.text);
    ASSERT_TRUE(found) << error.text;
    EXPECT_EQ(found->kind, error.kind) << error.text;
  }
  EXPECT_FALSE(profile_error_from_text("something else"));
}

}  // namespace
}  // namespace qiro::notification_storage

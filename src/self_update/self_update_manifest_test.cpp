/*
 * Exercises manifest parsing and platform selection through tables of small JSON documents. The
 * parse helper serialises a document to text and hands it to parse_update_manifest, so the reader
 * runs on text as it would on a reply; select_platform is then applied to the parsed result.
 * Refusals are compared by their exact text, so rewording an error message means changing the
 * tables too.
 */
#include "self_update_manifest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qiro::self_update {
namespace {

using nlohmann::json;

// Puts the name into both fields, so an assertion on the url shows which entry was picked:
// entry("msi") has a url ending in /msi and the signature sig-msi.
json entry(const std::string& name) { return {{"url", "https://dl.example/" + name}, {"signature", "sig-" + name}}; }

// Its input is already a JSON value, so it cannot produce text that is not JSON; the test for that
// case calls parse_update_manifest directly.
UpdateResult<UpdateManifest> parse(const json& manifest) { return parse_update_manifest(manifest.dump()); }

TEST(UpdateManifestTest, PicksTheFirstPlatformNameInOrderOrTheTopLevelEntry) {
  // The rows cover both names present, only the general name, the top-level form, both forms
  // together, and manifests with nothing for this build. In the row with both forms the top-level
  // url ends in /top, so an answer of "msi" proves that `platforms` was used.
  struct Case {
    const char* label;
    json manifest;
    const char* chosen;  // the name in the chosen entry's url; nullptr: no entry
  } cases[] = {
      {"msi before plain",
       {{"version", "0.2.45"},
        {"platforms", {{"windows-x86_64", entry("plain")}, {"windows-x86_64-msi", entry("msi")}}}},
       "msi"},
      {"plain when no msi",
       {{"version", "0.2.45"},
        {"platforms", {{"windows-x86_64", entry("plain")}, {"darwin-aarch64", entry("mac")}}}},
       "plain"},
      {"top-level for every platform", {{"version", "0.2.45"}, {"url", "https://dl.example/top"}, {"signature", "s"}},
       "top"},
      {"platforms win over the top level",
       {{"version", "0.2.45"},
        {"url", "https://dl.example/top"},
        {"signature", "s"},
        {"platforms", {{"windows-x86_64-msi", entry("msi")}}}},
       "msi"},
      {"no entry for this platform",
       {{"version", "0.2.45"}, {"platforms", {{"linux-x86_64", entry("linux")}, {"windows-aarch64", entry("arm")}}}},
       nullptr},
      {"empty platforms", {{"version", "0.2.45"}, {"platforms", json::object()}}, nullptr},
  };
  for (const auto& c : cases) {
    auto manifest = parse(c.manifest);
    // ASSERT leaves the whole test at the first failing row, which keeps value() from being
    // reached without a manifest. The streamed text, with its call to error(), is evaluated only
    // on failure.
    ASSERT_TRUE(manifest.ok()) << c.label << ": " << manifest.error().text;
    auto chosen = select_platform(manifest.value());
    if (c.chosen) {
      ASSERT_TRUE(chosen.ok()) << c.label << ": " << chosen.error().text;
      EXPECT_EQ(chosen.value().url, std::string("https://dl.example/") + c.chosen) << c.label;
    } else {
      // The manifest itself parsed: a missing entry shows up only at selection, and an empty
      // `platforms` object ends the same way as one listing other systems.
      ASSERT_FALSE(chosen.ok()) << c.label;
      EXPECT_EQ(chosen.error().text,
                "the update manifest has no entry for this platform (tried windows-x86_64-msi, windows-x86_64)")
          << c.label;
    }
  }
}

// The first document fills every optional field, with a pre-release version and a fraction in the
// date, and checks that the texts come back unchanged. The second checks that null `notes` and an
// absent `pub_date` both end as nullopt.
TEST(UpdateManifestTest, ReadsVersionNotesDateAndEntryFields) {
  auto manifest = parse({{"version", "0.2.45-rc.1"},
                         {"notes", "Faster start"},
                         {"pub_date", "2026-08-01T14:12:33.879Z"},
                         {"platforms", {{"windows-x86_64-msi", entry("msi")}}}});
  ASSERT_TRUE(manifest.ok()) << manifest.error().text;
  EXPECT_EQ(manifest.value().version.to_string(), "0.2.45-rc.1");
  EXPECT_EQ(manifest.value().notes, "Faster start");
  EXPECT_EQ(manifest.value().pub_date, "2026-08-01T14:12:33.879Z");
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(manifest.value().platforms.at("windows-x86_64-msi"), (UpdateManifestPlatform{"https://dl.example/msi", "sig-msi"}));

  auto bare = parse({{"version", "0.2.45"}, {"notes", nullptr}, {"platforms", json::object()}});
  ASSERT_TRUE(bare.ok()) << bare.error().text;
  EXPECT_EQ(bare.value().notes, std::nullopt);
  EXPECT_EQ(bare.value().pub_date, std::nullopt);
}

TEST(UpdateManifestTest, RefusesMalformedManifestsWithTheirReason) {
  // A valid `platforms` object for the rows about other fields, so the field under test is the
  // only thing wrong in them.
  json platforms = {{"windows-x86_64-msi", entry("msi")}};
  // The expected text depends on the order of checks in the parser. With only `version` given,
  // both top-level fields are missing but `url` is named, because it is read first. Null `url`
  // gives the "not set" text, while 7 gives the type text.
  struct Case {
    json manifest;
    const char* error;
  } cases[] = {
      {{{"version", "0.2.45"}, {"signature", "s"}}, "the `url` field was not set on the updater response"},
      {{{"version", "0.2.45"}, {"url", "https://dl.example/x"}}, "the `signature` field was not set on the updater response"},
      {{{"version", "0.2.45"}}, "the `url` field was not set on the updater response"},
      {{{"version", "0.2.45"}, {"url", nullptr}, {"signature", "s"}}, "the `url` field was not set on the updater response"},
      {{{"version", "0.2.45"}, {"url", 7}, {"signature", "s"}}, "invalid type for `url`: expected a string"},
      {{{"platforms", platforms}}, "missing field `version`"},
      {{{"version", 45}, {"platforms", platforms}}, "invalid type for `version`: expected a string"},
      {{{"version", "v0.2.45"}, {"platforms", platforms}}, "invalid value for `version`: not a semantic version"},
      {{{"version", "0.2.45"}, {"notes", 1}, {"platforms", platforms}}, "invalid type for `notes`: expected a string"},
      {{{"version", "0.2.45"}, {"platforms", json::array()}}, "invalid type for `platforms`: expected an object"},
      {{{"version", "0.2.45"}, {"platforms", {{"windows-x86_64-msi", {{"url", "https://dl.example/x"}}}}}},
       "missing field `signature` in a platform entry"},
      {{{"version", "0.2.45"}, {"platforms", {{"windows-x86_64", "https://dl.example/x"}}}},
       "invalid type for a platform entry: expected an object"},
      {json::array({1, 2}), "the update manifest is not a JSON object"},
  };
  for (const auto& c : cases) {
    auto manifest = parse(c.manifest);
    ASSERT_FALSE(manifest.ok()) << c.manifest.dump();
    EXPECT_EQ(manifest.error().text, c.error) << c.manifest.dump();
    // Callers can tell failures apart by kind, so the kind is checked besides the text.
    EXPECT_EQ(manifest.error().kind, UpdateErrorKind::Manifest);
  }
}

TEST(UpdateManifestTest, TextThatIsNotJsonGivesTheReadersMessage) {
  auto manifest = parse_update_manifest("<html>Service Unavailable</html>");
  ASSERT_FALSE(manifest.ok());
  // Only a fragment is compared, since the rest of the message is worded by the JSON library.
  EXPECT_NE(manifest.error().text.find("parse error"), std::string::npos) << manifest.error().text;
}

TEST(UpdateManifestTest, PubDateMustBeAnRfc3339DateTime) {
  // Accepted forms: with and without a fraction, lowercase letters, a space as separator, offsets
  // of either sign, 29 February in a leap year, and a leap second.
  const char* good[] = {"2026-08-01T14:12:33Z", "2026-08-01T14:12:33.879Z", "2026-08-01t14:12:33z",
                        "2026-08-01 14:12:33+03:30", "2024-02-29T00:00:00-05:00", "2016-12-31T23:59:60Z"};
  for (const char* date : good) {
    // An empty `platforms` object is enough to parse; without it the missing top-level `url` would
    // fail the document and hide the result for the date.
    auto manifest = parse({{"version", "0.2.45"}, {"pub_date", date}, {"platforms", json::object()}});
    EXPECT_TRUE(manifest.ok()) << date << ": " << manifest.error().text;
  }
  // Each row breaks one rule, so its reason does not depend on which check runs first. 2026 is no
  // leap year, so 29 February fails on the day; hour 24 and offset hour 24 are both one past the
  // limit of 23.
  struct Case {
    const char* date;
    const char* reason;
  } bad[] = {
      {"2026-08-01", "expected a date-time such as 2026-08-01T14:12:33Z"},
      {"2026-08-01T14:12:33", "expected a date-time such as 2026-08-01T14:12:33Z"},
      {"2026-08-01T14:12Z", "expected a date-time such as 2026-08-01T14:12:33Z"},
      {"2026-8-01T14:12:33Z", "expected a date-time such as 2026-08-01T14:12:33Z"},
      {"2026-08-01T14:12:33.Z", "expected a date-time such as 2026-08-01T14:12:33Z"},
      {"yesterday", "expected a date-time such as 2026-08-01T14:12:33Z"},
      {"2026-08-01T14:12:33Z trailing", "unexpected text after the date-time"},
      {"2026-13-01T00:00:00Z", "the month is out of range"},
      {"2026-02-29T00:00:00Z", "the day is out of range"},
      {"2026-04-31T00:00:00Z", "the day is out of range"},
      {"2026-08-01T24:00:00Z", "the time of day is out of range"},
      {"2026-08-01T14:60:00Z", "the time of day is out of range"},
      {"2026-08-01T14:12:33+24:00", "the time zone offset is out of range"},
  };
  for (const auto& c : bad) {
    auto manifest = parse({{"version", "0.2.45"}, {"pub_date", c.date}, {"platforms", json::object()}});
    ASSERT_FALSE(manifest.ok()) << c.date;
    EXPECT_EQ(manifest.error().text, std::string("invalid value for `pub_date`: ") + c.reason) << c.date;
  }
  // A number is refused by the type check, before the date-time check sees it, so the message has
  // no "invalid value" prefix.
  auto typed = parse({{"version", "0.2.45"}, {"pub_date", 20260801}, {"platforms", json::object()}});
  ASSERT_FALSE(typed.ok());
  EXPECT_EQ(typed.error().text, "invalid type for `pub_date`: expected a string");
}

}  // namespace
}  // namespace qiro::self_update

/*
 * Pins the stored profile file's byte form and the reader's tolerance around it. The writer tests
 * compare exact text, the reader tests feed hand-built JSON to read_profiles_file, and the last
 * test hands parsed JSON to the upsert argument's reader. A single JSON profile, equal to
 * sample_profile("example.com"), serves as both expected output and input, and the refusal cases
 * are small edits of it. The tests share no mutable state, so they can run in any order.
 */
#include "notification_storage_profile.h"

#include <gtest/gtest.h>

#include "notification_storage_test_support.h"

namespace qiro::notification_storage {
namespace {

using test_support::sample_profile;

// Adjacent literals join into one line without spaces. The writer test expects these exact bytes,
// and other tests find and cut pieces by exact text, so a change of spacing or key order here
// breaks them.
constexpr std::string_view kProfileJson =
    R"({"organizationId":"example.com","title":"Org example.com","apiOrigin":"https://api.example.com",)"
    R"("chatApiOrigin":"https://chat.example.com","notificationSocketOrigin":"wss://notify.example.com",)"
    R"("logoUrl":null,"backgroundEnabled":false,"connectionLabel":"example.com"})";

// Arguments are pasted in as raw JSON, neither quoted nor escaped, so a text must bring its own
// quotes: active "\"example.com\"" is a string, while "7" is a number. That lets callers plant
// malformed values.
std::string file_with(std::string_view profiles, std::string_view active = "null", std::string_view version = "1") {
  return R"({"version":)" + std::string(version) + R"(,"activeOrganizationId":)" + std::string(active) +
         R"(,"profiles":[)" + std::string(profiles) + "]}";
}

TEST(ProfilesFileWriterTest, WritesTheCompactFormWithKeysInOrderAndALineFeed) {
  EXPECT_EQ(write_profiles_file({}).value(), "{\"version\":1,\"activeOrganizationId\":null,\"profiles\":[]}\n");

  NotificationProfilesEnvelope envelope;
  envelope.active_organization_id = "example.com";
  envelope.profiles.push_back(sample_profile("example.com"));
  // Differs from the first profile in the flag and the logo, so both values of the boolean and
  // both forms of logoUrl, null and text, appear in one expected file.
  auto second = sample_profile("b.example", true);
  second.logo_url = "https://cdn.b.example/logo.png?v=1";
  envelope.profiles.push_back(second);
  EXPECT_EQ(write_profiles_file(envelope).value(),
            R"({"version":1,"activeOrganizationId":"example.com","profiles":[)" + std::string(kProfileJson) +
                R"(,{"organizationId":"b.example","title":"Org b.example","apiOrigin":"https://api.b.example",)"
                R"("chatApiOrigin":"https://chat.b.example","notificationSocketOrigin":"wss://notify.b.example",)"
                R"("logoUrl":"https://cdn.b.example/logo.png?v=1","backgroundEnabled":true,)"
                R"("connectionLabel":"b.example"}]})"
                "\n");
}

TEST(ProfilesFileWriterTest, EscapesOnlyQuotesBackslashesAndControlCharacters) {
  NotificationProfilesEnvelope envelope;
  auto profile = sample_profile("example.com");
  profile.title = "q\" b\\ s/ \b\f\n\r\t \x01\x1f\x7f \u0634\u200c\u0647 \U0001F600";
  envelope.profiles.push_back(profile);
  const std::string written = write_profiles_file(envelope).value();
  // The raw literal holds the backslashes as written in the file; the ordinary literal after it
  // holds the real bytes expected unescaped.
  EXPECT_NE(written.find(R"("title":"q\" b\\ s/ \b\f\n\r\t \u0001\u001f)"
                         "\x7f \u0634\u200c\u0647 \U0001F600\""),
            std::string::npos)
      << written;
}

TEST(ProfilesFileWriterTest, FailsOnTextThatIsNotUtf8) {
  NotificationProfilesEnvelope envelope;
  auto profile = sample_profile("example.com");
  // The byte 0xFF cannot occur in UTF-8, so the writer has to return an error instead of a file.
  profile.title = "\xff";
  envelope.profiles.push_back(profile);
  EXPECT_FALSE(write_profiles_file(envelope).ok());
}

TEST(ProfilesFileReaderTest, AcceptsWhiteSpaceAnyKeyOrderAndTheArrayForms) {
  NotificationProfilesEnvelope expected;
  expected.active_organization_id = "example.com";
  expected.profiles.push_back(sample_profile("example.com"));

  // In the array form position replaces the key: version, active organization, profiles, and
  // within a profile the eight fields in declared order. The last case puts an object profile
  // inside an array envelope, so the form is chosen separately at each level.
  const std::string accepted[] = {
      file_with(kProfileJson, "\"example.com\""),
      " \t\r\n" + file_with(kProfileJson, "\"example.com\"") + " \n\n",
      R"({ "profiles" : [ )" + std::string(kProfileJson) + R"( ] , "activeOrganizationId" : "example.com", "version" : 1 })",
      R"([1,"example.com",[["example.com","Org example.com","https://api.example.com","https://chat.example.com",)"
      R"("wss://notify.example.com",null,false,"example.com"]]])",
      R"([1,"example.com",[)" + std::string(kProfileJson) + "]]",
  };
  for (const auto& text : accepted) {
    auto read = read_profiles_file(text);
    ASSERT_OK(read);
    EXPECT_EQ(read.value(), expected) << text;
  }
}

TEST(ProfilesFileReaderTest, TakesAbsentOptionalKeysAsNone) {
  std::string profile(kProfileJson);
  // 15 is the length of the searched text including its comma, so the object stays valid JSON; the
  // envelope below also omits activeOrganizationId.
  profile.replace(profile.find(R"("logoUrl":null,)"), 15, "");
  auto read = read_profiles_file(R"({"version":1,"profiles":[)" + profile + "]}");
  ASSERT_OK(read);
  EXPECT_FALSE(read.value().active_organization_id);
  ASSERT_EQ(read.value().profiles.size(), 1u);
  EXPECT_FALSE(read.value().profiles[0].logo_url);
}

TEST(ProfilesFileReaderTest, RefusesEverythingButTheRecordForm) {
  std::string extra_profile_key(kProfileJson);
  // Position 1 is just after the opening brace, so the new member comes first and its trailing
  // comma joins it to the rest.
  extra_profile_key.insert(1, R"("extra":1,)");
  std::string repeated_profile_key(kProfileJson);
  repeated_profile_key.insert(1, R"("title":"again",)");
  std::string missing_title(kProfileJson);
  missing_title.replace(missing_title.find(R"("title":"Org example.com",)"), 26, "");
  std::string numeric_flag(kProfileJson);
  numeric_flag.replace(numeric_flag.find("false"), 5, "0");

  // Some of these would slip through a lenient reader. Cut to 16 bits, 65536 would become 0 and
  // 70000 would become 4464, so the range must be checked before narrowing; -0, 1.0 and 1e0 equal
  // whole numbers but are not written as plain unsigned ones. The explicit length 2 keeps the NUL
  // byte, which a plain C string would drop.
  const std::string corrupt[] = {
      "",
      " ",
      "\xEF\xBB\xBF" + file_with(""),
      file_with("") + "x",
      file_with("") + "{}",
      file_with("") + std::string("\n\0", 2),
      R"({"version":1,"activeOrganizationId":null,"profiles":[],"extra":true})",
      file_with(extra_profile_key),
      R"({"version":1,"version":1,"activeOrganizationId":null,"profiles":[]})",
      file_with(repeated_profile_key),
      file_with("", "null", "70000"),
      file_with("", "null", "65536"),
      file_with("", "null", "-1"),
      file_with("", "null", "-0"),
      file_with("", "null", "1.0"),
      file_with("", "null", "1e0"),
      file_with("", "null", "\"1\""),
      file_with("", "null", "true"),
      file_with("", "7"),
      R"({"version":1,"activeOrganizationId":null,"profiles":{}})",
      R"({"version":1,"activeOrganizationId":null})",
      file_with(missing_title),
      file_with(numeric_flag),
      file_with("[\"example.com\"]"),
      "[1,null]",
      "[1,null,[],4]",
      file_with("", "\"\xff\""),
      file_with("", "\"\\ud800\""),
      "{\"version\":1,\"activeOrganizationId\":null,\"profiles\":[]\xc3}",
      R"({"version":1,"activeOrganizationId":null,"profiles":[],})",
      "null",
      "[]",
  };
  // PrintToString makes the NUL and other unprintable bytes visible in a failure message.
  for (const auto& text : corrupt) EXPECT_FALSE(read_profiles_file(text).ok()) << ::testing::PrintToString(text);
}

// Any version that fits 16 bits is read, so validate_profiles_envelope can answer 2 with
// UnsupportedEnvelopeVersion; a refusal here would hide that reason behind a parse message.
TEST(ProfilesFileReaderTest, LeavesVersionsInRangeToTheEnvelopeRule) {
  auto read = read_profiles_file(file_with("", "null", "2"));
  ASSERT_OK(read);
  EXPECT_EQ(read.value().version, 2);
  ASSERT_OK(read_profiles_file(file_with("", "null", "65535")));
  ASSERT_OK(read_profiles_file(file_with("", "null", "0")));
}

TEST(ProfileArgumentTest, ReadsBothFormsAndNamesTheProblem) {
  using nlohmann::json;
  // nlohmann::json sorts object keys, so the fields arrive here in alphabetical order and must be
  // found by name.
  auto object = read_notification_profile_argument(json::parse(kProfileJson));
  ASSERT_OK(object);
  EXPECT_EQ(object.value(), sample_profile("example.com"));
  auto array = read_notification_profile_argument(json::parse(
      R"(["example.com","Org example.com","https://api.example.com","https://chat.example.com","wss://notify.example.com",null,false,"example.com"])"));
  ASSERT_OK(array);
  EXPECT_EQ(array.value(), sample_profile("example.com"));

  // Each edit starts from a fresh valid copy, so the message can stem from that one change.
  json extra = json::parse(kProfileJson);
  extra["surprise"] = 1;
  EXPECT_ERROR_TEXT(read_notification_profile_argument(extra), "unknown field `surprise` in NotificationProfile");
  json missing = json::parse(kProfileJson);
  missing.erase("connectionLabel");
  EXPECT_ERROR_TEXT(read_notification_profile_argument(missing), "missing field `connectionLabel` in NotificationProfile");
  json wrong = json::parse(kProfileJson);
  wrong["backgroundEnabled"] = "yes";
  EXPECT_ERROR_TEXT(read_notification_profile_argument(wrong),
                    "invalid type: string, expected a boolean for `backgroundEnabled`");
  EXPECT_ERROR_TEXT(read_notification_profile_argument(json::array({"example.com"})),
                    "invalid length 1, expected NotificationProfile with 8 elements");
}

}  // namespace
}  // namespace qiro::notification_storage

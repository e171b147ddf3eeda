/*
 * Pins down the written form, the accepted read forms and the validity rules of a session
 * envelope, with one sample record and its stored text as the common reference. The writer must
 * give that text byte for byte, and both readers must turn it and its equivalent forms back into
 * the sample. Accepted and refused forms go through the stored-text reader directly and through
 * the argument reader after json::parse. Reading and validation are checked apart, because a
 * record can read without error and still break a rule: version 65535 is readable, yet only
 * version 1 is valid.
 */
#include "notification_storage_session_envelope.h"

#include <gtest/gtest.h>

#include "notification_storage_test_support.h"

namespace qiro::notification_storage {
namespace {

using nlohmann::json;

// The version stays at its default of 1. Each value here appears again in kSampleText, so the two
// must be changed together.
SessionEnvelope sample_session() {
  SessionEnvelope envelope;
  envelope.access_token = "access.token";
  envelope.refresh_token = "refresh-token";
  envelope.expires_at = 1767225600;
  // The name is spelled with escapes here and with raw letters in kSampleText; they compare equal
  // only when the compiler encodes both as UTF-8.
  envelope.person = {"0b8e3d2c-4f1a-7a00-8000-000000000001", "\u0645\u0631\u06cc\u0645"};
  return envelope;
}

// The adjacent literals join into one text with no line break between them, which the exact
// comparison with the compact output needs.
constexpr std::string_view kSampleText =
    R"({"version":1,"accessToken":"access.token","refreshToken":"refresh-token","expiresAt":1767225600,)"
    R"("person":{"id":"0b8e3d2c-4f1a-7a00-8000-000000000001","displayName":"مریم"}})";

TEST(SessionEnvelopeWriterTest, WritesCompactJsonWithKeysInDeclaredOrder) {
  EXPECT_EQ(serialize_session_envelope(sample_session()).value(), kSampleText);
  // A name that is not set is written as null instead of being dropped, so the person object has
  // both keys in either case.
  auto no_name = sample_session();
  no_name.person.display_name.reset();
  EXPECT_EQ(serialize_session_envelope(no_name).value(),
            R"({"version":1,"accessToken":"access.token","refreshToken":"refresh-token","expiresAt":1767225600,)"
            R"("person":{"id":"0b8e3d2c-4f1a-7a00-8000-000000000001","displayName":null}})");
  auto escaped = sample_session();
  escaped.access_token = "a\"b\\c/\n\x01";
  EXPECT_NE(serialize_session_envelope(escaped).value().find(R"("accessToken":"a\"b\\c/\n\u0001")"), std::string::npos);
}

TEST(SessionEnvelopeReaderTest, ReadsTheObjectAndArrayFormsMixed) {
  // In order: the written form, the same object with its keys reversed at both levels, arrays
  // throughout, an array holding a person object, and an object holding a person array.
  const std::string forms[] = {
      std::string(kSampleText),
      R"({"person":{"displayName":"مریم","id":"0b8e3d2c-4f1a-7a00-8000-000000000001"},"expiresAt":1767225600,)"
      R"("refreshToken":"refresh-token","accessToken":"access.token","version":1})",
      R"([1,"access.token","refresh-token",1767225600,["0b8e3d2c-4f1a-7a00-8000-000000000001","مریم"]])",
      R"([1,"access.token","refresh-token",1767225600,{"id":"0b8e3d2c-4f1a-7a00-8000-000000000001","displayName":"مریم"}])",
      R"({"version":1,"accessToken":"access.token","refreshToken":"refresh-token","expiresAt":1767225600,)"
      R"("person":["0b8e3d2c-4f1a-7a00-8000-000000000001","مریم"]})",
  };
  for (const auto& text : forms) {
    auto stored = read_stored_session_envelope(text);
    ASSERT_OK(stored) << text;
    EXPECT_EQ(stored.value(), sample_session()) << text;
    // nlohmann::json keeps object keys sorted, so the first two forms reach this reader as the
    // same value; key order is really tested by the stored-text reader above.
    auto argument = read_session_envelope_argument(json::parse(text));
    ASSERT_OK(argument) << text;
    EXPECT_EQ(argument.value(), sample_session()) << text;
  }
}

TEST(SessionEnvelopeReaderTest, TakesAMissingOrNullDisplayNameAsNone) {
  // The array form has no way to leave the name out, so it carries null in that place; an array
  // with the id alone is refused in the next test.
  for (const char* text :
       {R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1,"person":{"id":"p"}})",
        R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1,"person":{"id":"p","displayName":null}})",
        R"([1,"a","r",1,["p",null]])"}) {
    auto read = read_stored_session_envelope(text);
    ASSERT_OK(read) << text;
    EXPECT_FALSE(read.value().person.display_name) << text;
  }
}

TEST(SessionEnvelopeReaderTest, RefusesAnythingButTheRecordForm) {
  // Everything after the version, ending with the brace that closes person but without the outer
  // one. Cutting the last character reopens person, so that ,"extra":1}} adds its key there and
  // then closes both objects.
  const std::string base = R"("accessToken":"a","refreshToken":"r","expiresAt":1,"person":{"id":"p"})";
  // The number cases sit just past a limit or have the wrong type: 65536 is one more than 16 bits
  // hold, and 18446744073709551616 one more than 64 bits hold. 1.0 and 1e3 are whole in value, but
  // JSON parsing makes them floating-point numbers, which are refused.
  const std::string bad[] = {
      R"({"version":1,)" + base.substr(0, base.size() - 1) + R"(,"extra":1}})",   // undeclared key in person
      R"({"version":1,"extra":1,)" + base + "}",                                  // undeclared key at the top
      R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1})",      // person missing
      R"({"version":1,"accessToken":"a","expiresAt":1,"person":{"id":"p"}})",     // refresh token missing
      R"({"version":65536,)" + base + "}",
      R"({"version":-1,)" + base + "}",
      R"({"version":1.0,)" + base + "}",
      R"({"version":"1",)" + base + "}",
      R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":-1,"person":{"id":"p"}})",
      R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1.5,"person":{"id":"p"}})",
      R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1e3,"person":{"id":"p"}})",
      R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":18446744073709551616,"person":{"id":"p"}})",
      R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":"1","person":{"id":"p"}})",
      R"({"version":1,"accessToken":1,"refreshToken":"r","expiresAt":1,"person":{"id":"p"}})",
      R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1,"person":"p"})",
      R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":1,"person":{"id":"p","displayName":7}})",
      R"([1,"a","r",1])",
      R"([1,"a","r",1,["p",null],6])",
      R"([1,"a","r",1,["p"]])",
      R"([1,"a","r",1,["p",null,3]])",
      R"("text")",
  };
  for (const auto& text : bad) {
    EXPECT_FALSE(read_stored_session_envelope(text).ok()) << text;
    // Each text is well-formed JSON, so json::parse does not throw and the refusal comes from the
    // reader itself.
    EXPECT_FALSE(read_session_envelope_argument(json::parse(text)).ok()) << text;
  }
  // A repeated key is seen only where the record reads the text itself.
  for (const std::string& text : {R"({"version":1,"version":1,)" + base + "}",
                                  R"({"version":1,)" + base.substr(0, base.size() - 1) + R"(,"id":"q"}})"})
    EXPECT_FALSE(read_stored_session_envelope(text).ok()) << text;
}

TEST(SessionEnvelopeReaderTest, StoredTextMayBeSurroundedByWhiteSpaceOnly) {
  EXPECT_OK(read_stored_session_envelope(std::string(kSampleText) + "\n"));
  EXPECT_OK(read_stored_session_envelope(" \t\r\n" + std::string(kSampleText) + "\r\n"));
  // A second value or stray letter after a complete envelope spoils the whole text; the reader
  // must not stop at the first closing brace and report success.
  EXPECT_FALSE(read_stored_session_envelope(std::string(kSampleText) + "{}").ok());
  EXPECT_FALSE(read_stored_session_envelope(std::string(kSampleText) + " x").ok());
  EXPECT_FALSE(read_stored_session_envelope("").ok());
}

// Both numbers are the largest their fields can hold. The reader must neither narrow nor round
// them, and it leaves the judgement on version 65535 to validate_session_envelope.
TEST(SessionEnvelopeReaderTest, ReadsTheWholeRangeOfNumbers) {
  auto read = read_stored_session_envelope(
      R"({"version":65535,"accessToken":"a","refreshToken":"r","expiresAt":18446744073709551615,"person":{"id":"p"}})");
  ASSERT_OK(read);
  EXPECT_EQ(read.value().version, 65535);
  EXPECT_EQ(read.value().expires_at, 18446744073709551615ull);
}

TEST(SessionEnvelopeReaderTest, ProblemTextsNeverQuoteTokens) {
  // The text stands where a number belongs, since a type error is where a message could easily
  // echo the value it met.
  auto read = read_session_envelope_argument(json::parse(
      R"({"version":"secret-token-value","accessToken":"a","refreshToken":"r","expiresAt":1,"person":{"id":"p"}})"));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().text.find("secret-token-value"), std::string::npos) << read.error().text;
  // The message names the type found, the range wanted and the field, which is enough to find the
  // mistake without the value.
  EXPECT_EQ(read.error().text, "invalid value: string, expected an integer from 0 to 65535 for `version`");
}

TEST(SessionEnvelopeRuleTest, ChecksEachRule) {
  // Applies one change to a fresh sample. The sample itself passes, so a refusal below can come
  // only from that change.
  auto with = [](auto change) {
    SessionEnvelope envelope = sample_session();
    change(envelope);
    return envelope;
  };
  EXPECT_TRUE(validate_session_envelope(sample_session()));
  // A token only has to be non-empty: a single space passes here, while a blank person id or
  // display name is refused below.
  EXPECT_TRUE(validate_session_envelope(with([](auto& e) { e.access_token = " "; })));
  EXPECT_TRUE(validate_session_envelope(with([](auto& e) { e.expires_at = 18446744073709551615ull; })));
  EXPECT_TRUE(validate_session_envelope(with([](auto& e) { e.person.display_name.reset(); })));
  EXPECT_TRUE(validate_session_envelope(with([](auto& e) { e.person.id = std::string(512, 'p'); })));
  // 510 one-byte letters and one two-byte letter make exactly 512 bytes; with 511 letters the same
  // ending gives 513 and is refused below.
  EXPECT_TRUE(validate_session_envelope(with([](auto& e) { e.person.id = std::string(510, 'p') + "\u0628"; })));
  EXPECT_TRUE(validate_session_envelope(with([](auto& e) { e.person.display_name = std::string(512, 'n'); })));

  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.version = 2; })));
  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.version = 0; })));
  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.access_token.clear(); })));
  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.refresh_token.clear(); })));
  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.expires_at = 0; })));
  // U+3000, the ideographic space, counts as white space too, so this id is blank.
  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.person.id = " \u3000"; })));
  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.person.id = std::string(513, 'p'); })));
  // Trimming would bring this back to 512 bytes, but the length is taken before trimming, at 513.
  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.person.id = std::string(512, 'p') + " "; })));
  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.person.id = std::string(511, 'p') + "\u0628"; })));
  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.person.display_name = "   "; })));
  // An empty name is not the same as no name: reset() above passes, an empty string does not.
  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.person.display_name = ""; })));
  EXPECT_FALSE(validate_session_envelope(with([](auto& e) { e.person.display_name = std::string(513, 'n'); })));
}

}  // namespace
}  // namespace qiro::notification_storage

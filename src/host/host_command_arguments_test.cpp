/*
 * Checks each decoder on its own by building a call by hand and comparing the value or the exact
 * error text. The fixture's decode helper wraps the arguments in a call named cmd and passes the
 * shared application and state along. Leaving out the arguments imitates raw bytes, and leaving
 * out the label imitates a caller that is no window. The exact texts matter because they are how a
 * refusal names its command and key.
 */
#include "host_command_arguments.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "host_running_app_fake.h"

namespace qiro::lib {
namespace {

using nlohmann::json;

// GoogleTest builds a new fixture for each test, so an object managed in one is not there in the
// next.
class CommandArgumentsTest : public ::testing::Test {
 protected:
  template <typename Decoder>
  auto decode(const Decoder& decoder, std::optional<json> arguments, std::optional<std::string> label = "main") {
    // The call ends with this helper, so a decoded value must not point into it. The reply
    // callback does nothing, since decoding only returns its result.
    CommandCall call{"cmd", std::move(arguments), std::move(label), [](CommandOutcome) {}};
    return decoder.decode(DecodeInput{"cmd", call, app, state});
  }

  RecordingHostApp app;
  ManagedState state;
};

TEST_F(CommandArgumentsTest, Unsigned64TakesExactlyTheIntegersOf64Bits) {
  const args::Unsigned64 lease{"leaseMs"};
  // The largest values are the edges of the signed and unsigned ranges, 2^63 - 1 and 2^64 - 1.
  const std::vector<std::pair<std::string, std::uint64_t>> good = {
      {"0", 0}, {"1", 1}, {"10000", 10000}, {"9223372036854775807", 9223372036854775807ULL},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()}};
  for (const auto& [text, value] : good) {
    // The number goes through the parser as text because the parser decides whether it is stored
    // as an unsigned, signed or floating value.
    auto decoded = decode(lease, json::parse(R"({"leaseMs":)" + text + "}"));
    ASSERT_TRUE(decoded.ok()) << text;
    EXPECT_EQ(decoded.value(), value) << text;
  }
  // 1.0 and 1e3 are whole numbers but are parsed as floats, and so is 18446744073709551616, which
  // is 2^64 and one too many. Null is refused as a wrong type, not as a missing key.
  for (const char* text : {"-1", "-9223372036854775808", "1500.5", "1.0", "1e3", "18446744073709551616", R"("10")",
                           "null", "false", "{}", "[1]"}) {
    auto decoded = decode(lease, json::parse(std::string(R"({"leaseMs":)") + text + "}"));
    ASSERT_FALSE(decoded.ok()) << text;
    EXPECT_EQ(decoded.error().text,
              "invalid argument `leaseMs` of command `cmd`: expected a non-negative integer that fits in 64 bits")
        << text;
  }
}

TEST_F(CommandArgumentsTest, StringTakesOnlyStrings) {
  const args::String owner{"ownerId"};
  // An empty string is a valid value; the decoder judges the type, not the content.
  auto good = decode(owner, json{{"ownerId", ""}});
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value(), "");
  for (const json& value : {json(1), json(nullptr), json(true), json::array(), json::object()}) {
    auto decoded = decode(owner, json{{"ownerId", value}});
    ASSERT_FALSE(decoded.ok()) << value.dump();
    EXPECT_EQ(decoded.error().text, "invalid argument `ownerId` of command `cmd`: expected a string");
  }
  // Keys are matched by exact case, so OwnerId does not count as ownerId.
  auto missing = decode(owner, json{{"OwnerId", "x"}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text, "invalid argument `ownerId` of command `cmd`: missing required key");
}

TEST_F(CommandArgumentsTest, ObjectOrArrayPassesTheJsonOnUnchanged) {
  const args::ObjectOrArray profile{"profile"};
  for (const json& value : {json::object(), json{{"organizationId", "a"}, {"extra", {1, 2}}}, json::array({"a", 1})}) {
    auto decoded = decode(profile, json{{"profile", value}});
    ASSERT_TRUE(decoded.ok()) << value.dump();
    EXPECT_EQ(decoded.value(), value);
  }
  // The first value is a string that merely contains the text of an object; it is not parsed a
  // second time.
  for (const json& value : {json("{}"), json(0), json(nullptr), json(false)}) {
    auto decoded = decode(profile, json{{"profile", value}});
    ASSERT_FALSE(decoded.ok()) << value.dump();
    EXPECT_EQ(decoded.error().kind, CommandError::InvalidArgument);
  }
}

TEST_F(CommandArgumentsTest, StringOrNullCountsAnAbsentKeyAsNull) {
  const args::StringOrNull organization{"organizationId"};
  auto absent = decode(organization, json::object());
  ASSERT_TRUE(absent.ok());
  // This tests the optional inside the result: decoding succeeded, but there is no string.
  EXPECT_FALSE(absent.value());
  auto null = decode(organization, json{{"organizationId", nullptr}});
  ASSERT_TRUE(null.ok());
  EXPECT_FALSE(null.value());
  auto text = decode(organization, json{{"organizationId", "acme.example"}});
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), "acme.example");
  EXPECT_FALSE(decode(organization, json{{"organizationId", 3}}).ok());
}

TEST_F(CommandArgumentsTest, PageValuesNeedAJsonObject) {
  // The most lenient decoder is used on purpose: it accepts an absent key, yet it must still
  // refuse when there is no object to look in.
  const args::StringOrNull organization{"organizationId"};
  auto raw = decode(organization, std::nullopt);
  ASSERT_FALSE(raw.ok());
  EXPECT_EQ(raw.error().text,
            "invalid argument `organizationId` of command `cmd`: the arguments were sent as raw bytes, not a JSON "
            "object");
  auto array = decode(organization, json::array({"acme.example"}));
  ASSERT_FALSE(array.ok());
  EXPECT_EQ(array.error().text, "invalid argument `organizationId` of command `cmd`: the arguments are not a JSON object");
}

TEST_F(CommandArgumentsTest, HostValuesComeFromTheCallAndTheState) {
  auto window = decode(args::Window{}, json::object(), "qiro-toast");
  ASSERT_TRUE(window.ok());
  EXPECT_EQ(window.value().label, "qiro-toast");
  // Raw bytes do not matter to values the page does not send.
  EXPECT_TRUE(decode(args::Window{}, std::nullopt, "main").ok());
  // Without a label there is no window to name, whatever the arguments are.
  EXPECT_FALSE(decode(args::Window{}, json::object(), std::nullopt).ok());

  auto host = decode(args::App{}, json::object());
  ASSERT_TRUE(host.ok());
  // The address is compared, so the decoder must hand out the fixture's application itself and not
  // a copy.
  EXPECT_EQ(host.value(), &app);

  struct Registry {
    int id = 7;
  };
  // The name serves the error text alone; the lookup goes by the type.
  const args::State<Registry> registry{"Registry"};
  auto missing = decode(registry, json::object());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text, "invalid argument `state` of command `cmd`: Registry is not managed");
  // The same decoder that failed before now succeeds, which shows that the state is searched at
  // each decoding.
  state.manage(std::make_shared<Registry>());
  auto found = decode(registry, json::object());
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value()->id, 7);
}

}  // namespace
}  // namespace qiro::lib

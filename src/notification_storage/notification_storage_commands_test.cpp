/*
 * Runs the commands over a profile file in a temporary folder and a fake credential store, and
 * compares their replies as text. The fixture builds one set of services from parts it also keeps
 * for itself, so a test can look at the file, the recorded file system calls and the stored
 * credentials apart from what a command answers. It can also change the file or the store behind
 * the services, to play an earlier run, corrupt data or a failing vault. The cases cover the
 * window rule, the envelope rule, and which step comes first when several could fail.
 */
#include "notification_storage_commands.h"

#include <functional>

#include <gtest/gtest.h>

#include "notification_storage_caching_vault.h"
#include "notification_storage_file_system_fake.h"
#include "notification_storage_os_vault.h"
#include "notification_storage_profile_file_shapes.h"
#include "notification_storage_test_support.h"
#include "platform_credential_store_fake.h"

namespace qiro::notification_storage {
namespace {

using lib::CommandError;
using test_support::put_file;
using test_support::sample_profile;
using nlohmann::json;

constexpr std::string_view kService = "com.qiro.desk.notification-sessions";
constexpr const char* kDenied = "credential access denied for this window";

// Sets neither the version nor the display name. Their defaults show up in the stored text as 1
// and null, and this envelope passes the rule as it stands, so a test can break a single field of
// it.
SessionEnvelope sample_session(std::string person = "p-1") {
  SessionEnvelope session;
  session.access_token = "access";
  session.refresh_token = "refresh";
  session.expires_at = 1767225600;
  session.person.id = std::move(person);
  return session;
}

class CommandsTest : public ::testing::Test {
 protected:
  test_support::TemporaryFolder temp;
  // Members are initialised in the order they are declared, so temp must come before path, and
  // path, files and credentials before services.
  std::filesystem::path path = temp.path() / "notification-profiles.json";
  std::shared_ptr<FaultyFileSystem> files = std::make_shared<FaultyFileSystem>();
  std::shared_ptr<platform::FakeCredentialStore> credentials = std::make_shared<platform::FakeCredentialStore>();
  // The services share files and credentials with the fixture, which is what lets a test make the
  // store fail or count its calls.
  std::shared_ptr<NotificationServices> services = make_notification_services(
      std::make_shared<FileNotificationProfileStore>(path, files),
      std::make_shared<CachingVault>(OsCredentialVault::create("com.qiro.desk", credentials).value()));

  void add_organization(const std::string& id, bool make_active = false) {
    // Goes through the commands rather than writing the file directly, so the file has the form
    // the store itself gives it. The profile has to exist before it can be made active.
    ASSERT_OK(upsert_notification_profile(*services, sample_profile(id)));
    if (make_active) {
      ASSERT_OK(set_active_notification_organization(*services, id));
    }
  }

  // Stores a session as if an earlier run had left it, bypassing the broker and the cache.
  void leave_in_store(const std::string& organization_id, std::u16string_view text) {
    std::vector<unsigned char> blob;
    // Splits each UTF-16 unit into its low byte and then its high byte, the layout in which the
    // vault keeps text: the opening brace, 0x7B, becomes 7B 00.
    for (char16_t unit : text) {
      blob.push_back(static_cast<unsigned char>(unit & 0xFF));
      blob.push_back(static_cast<unsigned char>(unit >> 8));
    }
    credentials->put(std::string(kService), "organization:" + organization_id, blob);
  }

  // Asks the fake store directly, so the answer cannot come from the vault's cache.
  bool stored(const std::string& organization_id) {
    return credentials->stored(std::string(kService), "organization:" + organization_id).has_value();
  }

  std::size_t credential_writes() {
    std::size_t writes = 0;
    // The comparison adds 1 for a write and 0 for another operation.
    for (const auto& call : credentials->calls()) writes += call.operation == "write";
    return writes;
  }

  // Folds success and failure into one string, so a single comparison covers both. A JSON string
  // keeps its quotes in the dump: an active organization reads as "b.example" with the quotes, and
  // none as a bare null.
  static std::string reply_text(const lib::CommandOutcome& outcome) {
    return outcome.ok() ? outcome.value().dump() : "error: " + outcome.error().text;
  }
};

// ---- profile commands --------------------------------------------------------------------------

TEST_F(CommandsTest, ListingWithoutAFileCreatesNothing) {
  // A missing file counts as no profiles and no active organization, and a read must not create it
  // as a side effect.
  EXPECT_EQ(reply_text(list_notification_profiles(*services)), "[]");
  EXPECT_EQ(reply_text(read_active_notification_organization(*services)), "null");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CommandsTest, ListReplyWritesEachProfileAsTheFileDoes) {
  auto with_logo = sample_profile("b.example", true);
  with_logo.logo_url = "https://cdn.b.example/l.png";
  add_organization("a.example");
  ASSERT_OK(upsert_notification_profile(*services, with_logo));
  ASSERT_OK(set_active_notification_organization(*services, std::string("b.example")));

  const std::string file = test_support::file_bytes(path).value();
  // The key with its quotes and colon takes 11 characters, so this keeps the text from the start
  // of the array to the end of the file. The comparison below adds the closing brace and the
  // newline to the reply, and so also requires profiles to be the last key.
  const std::string profiles = file.substr(file.find("\"profiles\":") + 11);
  EXPECT_EQ(reply_text(list_notification_profiles(*services)) + "}\n", profiles);
  EXPECT_EQ(reply_text(read_active_notification_organization(*services)), "\"b.example\"");
  ASSERT_OK(set_active_notification_organization(*services, std::nullopt));
  EXPECT_EQ(reply_text(read_active_notification_organization(*services)), "null");
}

TEST_F(CommandsTest, StoreErrorsBecomeTheReply) {
  // Only an organization that has a profile can be made active.
  auto failed = set_active_notification_organization(*services, std::string("missing.example"));
  EXPECT_EQ(reply_text(failed), "error: Organization profile not found");
  EXPECT_EQ(failed.error().kind, CommandError::Failed);
  auto bad = sample_profile("a.example");
  bad.title = " ";
  EXPECT_EQ(reply_text(upsert_notification_profile(*services, bad)), "error: invalid profile field: title");
}

// ---- the credential window rule ----------------------------------------------------------------

TEST_F(CommandsTest, CredentialWindowRule) {
  add_organization("active.example", true);
  add_organization("other.example");
  struct Case {
    std::string label;
    std::string organization_id;
    std::string reply;
  };
  // For main the identifier is checked first and then compared with the active organization, so
  // Active.example is invalid rather than denied. The service window may use a valid identifier
  // whether it is listed or not. The remaining labels are denied before the identifier is looked
  // at, which is why qiro-toast with a bad id still answers denied. Labels match by exact case, as
  // the Main row shows.
  const Case cases[] = {
      {"main", "active.example", "null"},
      {"main", "other.example", std::string("error: ") + kDenied},
      {"main", "unlisted.example", std::string("error: ") + kDenied},
      {"main", "Active.example", "error: invalid Organization ID"},
      {"notification-service", "active.example", "null"},
      {"notification-service", "other.example", "null"},
      {"notification-service", "unlisted.example", "null"},
      {"notification-service", "bad id", "error: invalid Organization ID"},
      {"qiro-toast", "active.example", std::string("error: ") + kDenied},
      {"qiro-toast", "bad id", std::string("error: ") + kDenied},
      {"qiro-call-pip", "active.example", std::string("error: ") + kDenied},
      {"Main", "active.example", std::string("error: ") + kDenied},
      {"", "active.example", std::string("error: ") + kDenied},
  };
  // The rows share one store. The first leaves a session for active.example, and the fifth answers
  // null to its read only because its own delete came before.
  for (const auto& c : cases) {
    const std::string context = c.label + " / " + c.organization_id;
    // Delete, read, write: each allowed case starts from nothing stored.
    EXPECT_EQ(reply_text(delete_notification_session_for_logout(*services, c.label, c.organization_id)), c.reply)
        << context;
    EXPECT_EQ(reply_text(read_notification_session(*services, c.label, c.organization_id)), c.reply) << context;
    auto written = write_notification_session(*services, c.label, c.organization_id, sample_session());
    EXPECT_EQ(reply_text(written), c.reply) << context;
    // The text alone does not show that Unauthorized was mapped to Denied, so the kind is checked
    // as well.
    if (c.reply == std::string("error: ") + kDenied) {
      EXPECT_EQ(written.error().kind, CommandError::Denied) << context;
    }
  }
}

TEST_F(CommandsTest, MainIsBoundToTheActiveOrganizationEvenWhenAnotherHasASession) {
  add_organization("a.example", true);
  add_organization("b.example");
  // Stored through the service window, because main would be refused for an organization that is
  // not active.
  ASSERT_OK(write_notification_session(*services, "notification-service", "b.example", sample_session()));
  EXPECT_EQ(reply_text(read_notification_session(*services, "main", "b.example")), std::string("error: ") + kDenied);
  // With no active organization main has no session it may use, not even that of a.example, which
  // it could use until now.
  ASSERT_OK(set_active_notification_organization(*services, std::nullopt));
  for (const char* id : {"a.example", "b.example"})
    EXPECT_EQ(reply_text(read_notification_session(*services, "main", id)), std::string("error: ") + kDenied);
}

TEST_F(CommandsTest, MainChecksTheIdentifierBeforeReadingTheProfileFile) {
  // A read of this file would fail and change the reply. The file is put in place without going
  // through files, so the list of calls below stays empty unless a command touches it.
  put_file(path, "not json");
  EXPECT_EQ(reply_text(read_notification_session(*services, "main", "BAD")), "error: invalid Organization ID");
  EXPECT_EQ(reply_text(read_notification_session(*services, "qiro-toast", "BAD")), std::string("error: ") + kDenied);
  EXPECT_TRUE(files->calls().empty());
}

TEST_F(CommandsTest, TheServiceWindowNeverReadsTheProfileFile) {
  put_file(path, "not json");
  // No profile exists for any.example, and the unreadable file does not matter either: this
  // window's rule needs only a valid identifier.
  ASSERT_OK(write_notification_session(*services, "notification-service", "any.example", sample_session()));
  ASSERT_OK(read_notification_session(*services, "notification-service", "any.example"));
  ASSERT_OK(delete_notification_session_for_logout(*services, "notification-service", "any.example"));
  EXPECT_TRUE(files->calls().empty());
}

TEST_F(CommandsTest, ACorruptProfileFileFailsMainsSessionCommands) {
  add_organization("a.example", true);
  // Stored while the file is still sound, so that there is a session whose survival can be checked
  // below.
  ASSERT_OK(write_notification_session(*services, "main", "a.example", sample_session()));
  // This parses as JSON, so it is the content that is refused and not the syntax.
  put_file(path, R"({"version":1,"activeOrganizationId":"a.example","profiles":[],"extra":1})");
  const std::string corrupt = "error: notification profile storage is corrupt";
  EXPECT_EQ(reply_text(read_notification_session(*services, "main", "a.example")), corrupt);
  EXPECT_EQ(reply_text(write_notification_session(*services, "main", "a.example", sample_session())), corrupt);
  EXPECT_EQ(reply_text(delete_notification_session_for_logout(*services, "main", "a.example")), corrupt);
  // The three commands had to learn the active organization from the file, and failed there before
  // they reached the vault.
  EXPECT_TRUE(stored("a.example"));
  // The sign-out removal deletes the session first, then meets the file.
  EXPECT_EQ(reply_text(delete_notification_profile_for_logout(*services, "main", "a.example")), corrupt);
  EXPECT_FALSE(stored("a.example"));
}

// Files made to stall the reader, each just under the size cap: every command refuses each as
// corrupt and leaves it as it is. What a refusal costs is counted by the reader's own test and
// printed by the benchmark.
TEST_F(CommandsTest, AHostileProfileFileIsRefusedByEveryCommandAndLeftAsItIs) {
  const std::string corrupt = "error: notification profile storage is corrupt";
  for (const auto& shape : test_support::hostile_profile_files()) {
    if (shape.well_typed) continue;  // judged by the rules, not refused by the reader
    put_file(path, shape.text);
    // Each call is wrapped in a function so that it runs in the loop below, next to the name
    // printed on failure. The session read uses main, since the service window would not open the
    // file. The sign-out removal does get as far as the file, because deleting a session that is
    // not stored succeeds.
    const std::pair<std::string_view, std::function<lib::CommandOutcome()>> commands[] = {
        {"list", [&] { return list_notification_profiles(*services); }},
        {"read active", [&] { return read_active_notification_organization(*services); }},
        {"upsert", [&] { return upsert_notification_profile(*services, sample_profile("b.example")); }},
        {"set active", [&] { return set_active_notification_organization(*services, std::nullopt); }},
        {"read session", [&] { return read_notification_session(*services, "main", "a.example"); }},
        {"sign-out removal", [&] { return delete_notification_profile_for_logout(*services, "main", "a.example"); }},
    };
    for (const auto& [command, call] : commands) EXPECT_EQ(reply_text(call()), corrupt) << shape.name << ", " << command;
    // Upsert, set active and the removal would rewrite the file if they got past reading it, so an
    // unchanged size stands for a file left alone.
    EXPECT_EQ(std::filesystem::file_size(path), shape.text.size()) << shape.name;
  }
}

// ---- reading and writing sessions --------------------------------------------------------------

TEST_F(CommandsTest, AWrittenSessionIsStoredAndReadBackInTheWrittenForm) {
  add_organization("a.example", true);
  ASSERT_OK(write_notification_session(*services, "main", "a.example", sample_session()));
  // Pins the order of the keys, the compact form and the explicit null for a missing display name.
  // The same text is what the store holds.
  const std::string expected =
      R"({"version":1,"accessToken":"access","refreshToken":"refresh","expiresAt":1767225600,)"
      R"("person":{"id":"p-1","displayName":null}})";
  EXPECT_EQ(reply_text(read_notification_session(*services, "main", "a.example")), expected);

  // A fresh broker over the same store reads the stored text, not the cache.
  auto fresh = make_notification_services(std::make_shared<FileNotificationProfileStore>(path, files),
                                          OsCredentialVault::create("com.qiro.desk", credentials).value());
  EXPECT_EQ(reply_text(read_notification_session(*fresh, "notification-service", "a.example")), expected);
  // Adding an organization does not touch the credential store, so the first recorded call is the
  // write made at the top of this test.
  const auto& writes = credentials->calls();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes[0].target_name, "organization:a.example.com.qiro.desk.notification-sessions");
  // The text is plain ASCII and is stored as UTF-16, two bytes for each character: 125 characters
  // make 250 bytes.
  EXPECT_EQ(writes[0].blob.size(), expected.size() * 2);
}

TEST_F(CommandsTest, ReadingOrDeletingNothingRepliesNull) {
  // An absent session is a plain null for both commands, so a logout can be repeated without an
  // error.
  EXPECT_EQ(reply_text(read_notification_session(*services, "notification-service", "a.example")), "null");
  EXPECT_EQ(reply_text(delete_notification_session_for_logout(*services, "notification-service", "a.example")), "null");
}

TEST_F(CommandsTest, TheWindowIsCheckedBeforeTheEnvelopeRule) {
  auto bad = sample_session();
  // The envelope and the window are both unacceptable here, so the reply tells which of them is
  // checked first.
  bad.version = 2;
  EXPECT_EQ(reply_text(write_notification_session(*services, "qiro-call-pip", "a.example", bad)),
            std::string("error: ") + kDenied);
}

TEST_F(CommandsTest, AnEnvelopeThatFailsTheRuleIsNotStored) {
  // Each of the three envelopes breaks one field: a version other than 1, an expiry of zero, and a
  // display name made of blanks.
  auto version_two = sample_session();
  version_two.version = 2;
  auto never_expires = sample_session();
  never_expires.expires_at = 0;
  auto blank_name = sample_session();
  blank_name.person.display_name = "  ";
  for (const auto& bad : {version_two, never_expires, blank_name})
    EXPECT_EQ(reply_text(write_notification_session(*services, "notification-service", "a.example", bad)),
              "error: invalid Session envelope");
  // Counting the writes shows that the envelope was refused before the store was called, which the
  // absence of a session alone would not prove.
  EXPECT_EQ(credential_writes(), 0u);
  EXPECT_FALSE(stored("a.example"));
}

TEST_F(CommandsTest, ATextOver1280UnitsCannotBeStored) {
  // Measures the envelope with an empty access token and fills the token with what is missing. The
  // rest takes 119 characters, so a total of 1280 needs a token of 1161. The letter t is not
  // escaped in JSON, so each one adds exactly one unit.
  auto padded = [](std::size_t total) {
    SessionEnvelope session = sample_session();
    session.access_token.clear();
    const std::size_t rest = serialize_session_envelope(session).value().size();
    session.access_token = std::string(total - rest, 't');
    return session;
  };
  auto fits = padded(1280);
  auto too_long = padded(1281);
  ASSERT_EQ(serialize_session_envelope(fits).value().size(), 1280u);
  EXPECT_EQ(reply_text(write_notification_session(*services, "notification-service", "a.example", fits)), "null");
  // One unit more passes the envelope rule but not the vault, whose limit is 1280 units or 2560
  // bytes. The caller sees the general vault error, not an envelope error.
  EXPECT_EQ(reply_text(write_notification_session(*services, "notification-service", "b.example", too_long)),
            "error: operating-system credential vault is unavailable");
  EXPECT_FALSE(stored("b.example"));
}

TEST_F(CommandsTest, ACorruptStoredTextIsReportedUntilOverwrittenAndLeftInPlace) {
  leave_in_store("a.example", u"{\"version\":1}");
  // Read twice, because a failed read must neither remove the text nor make the next read answer
  // null from the cache.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(reply_text(read_notification_session(*services, "notification-service", "a.example")),
              "error: stored Session envelope is corrupt");
  EXPECT_TRUE(stored("a.example"));
  // A write does not need the old text to be readable, so storing a new session is a way out of
  // the corrupt state.
  ASSERT_OK(write_notification_session(*services, "notification-service", "a.example", sample_session()));
  ASSERT_OK(read_notification_session(*services, "notification-service", "a.example"));

  // Here each key is present and well typed, and only the blank display name is wrong. Reading
  // therefore applies the envelope rule too, but reports corrupt where a write reports invalid.
  leave_in_store("b.example",
                 u"{\"version\":1,\"accessToken\":\"a\",\"refreshToken\":\"r\",\"expiresAt\":1,\"person\":{\"id\":\"p\",\"displayName\":\" \"}}");
  EXPECT_EQ(reply_text(read_notification_session(*services, "notification-service", "b.example")),
            "error: stored Session envelope is corrupt");
  // Deleting works even though the stored text cannot be read as a session.
  ASSERT_OK(delete_notification_session_for_logout(*services, "notification-service", "b.example"));
  EXPECT_FALSE(stored("b.example"));
}

TEST_F(CommandsTest, AnUnavailableStoreIsReportedWithoutDetail) {
  // Makes one call to the store fail. The reply is the fixed vault text and carries nothing of the
  // store's own error.
  credentials->fail_next_call();
  EXPECT_EQ(reply_text(read_notification_session(*services, "notification-service", "a.example")),
            "error: operating-system credential vault is unavailable");
}

// ---- sign-out removal --------------------------------------------------------------------------

TEST_F(CommandsTest, SignOutRemovalIgnoresTheActiveOrganization) {
  add_organization("a.example", true);
  add_organization("b.example");
  ASSERT_OK(write_notification_session(*services, "notification-service", "b.example", sample_session()));

  // Main may remove b.example although a.example is active; the plain session delete would be
  // denied here.
  EXPECT_EQ(reply_text(delete_notification_profile_for_logout(*services, "main", "b.example")), "null");
  EXPECT_FALSE(stored("b.example"));
  EXPECT_EQ(reply_text(list_notification_profiles(*services)), "[" + profile_to_json(sample_profile("a.example")).dump() + "]");
  // Removing another organization leaves the active one as it was.
  EXPECT_EQ(reply_text(read_active_notification_organization(*services)), "\"a.example\"");
}

TEST_F(CommandsTest, SignOutRemovalOfAnUnknownProfileStillDeletesTheSession) {
  // Main could not write this session, since gone.example has no profile and so cannot be active.
  ASSERT_OK(write_notification_session(*services, "notification-service", "gone.example", sample_session()));
  // The session step succeeds and the profile step then fails, so the reply is an error although
  // the session is already gone.
  EXPECT_EQ(reply_text(delete_notification_profile_for_logout(*services, "main", "gone.example")),
            "error: Organization profile not found");
  EXPECT_FALSE(stored("gone.example"));
  EXPECT_EQ(reply_text(delete_notification_profile_for_logout(*services, "main", "BAD")), "error: invalid Organization ID");
}

TEST_F(CommandsTest, SignOutRemovalKeepsTheProfileWhenTheStoreFails) {
  add_organization("a.example", true);
  const std::string before = test_support::file_bytes(path).value();
  // The failure hits the deletion of the session, which is the first step, so the command returns
  // before it reaches the profile file and the bytes stay the same.
  credentials->fail_next_call();
  EXPECT_EQ(reply_text(delete_notification_profile_for_logout(*services, "main", "a.example")),
            "error: operating-system credential vault is unavailable");
  EXPECT_EQ(test_support::file_bytes(path).value(), before);
}

// ---- errors and construction -------------------------------------------------------------------

TEST(SessionErrorTest, DebugFormNamesTheVariantAndItsPayload) {
  using Kind = NotificationSessionErrorKind;
  EXPECT_EQ(debug_text(session_error(Kind::Unauthorized)), "Unauthorized");
  EXPECT_EQ(debug_text(session_error(Kind::Vault)), "Vault(BackendUnavailable)");
  EXPECT_EQ(debug_text(session_error(Kind::CorruptCredential)), "CorruptCredential");
  // Wrapping keeps the profile error's text as the one the user sees, while the debug form nests
  // the variant and its field inside Profile.
  auto wrapped = session_profile_error(profile_error(NotificationProfileErrorKind::InvalidField, "title"));
  EXPECT_EQ(wrapped.text, "invalid profile field: title");
  EXPECT_EQ(debug_text(wrapped), "Profile(InvalidField(title))");
  EXPECT_EQ(debug_text(session_profile_error(profile_error(NotificationProfileErrorKind::CorruptStorage))),
            "Profile(CorruptStorage)");
}

TEST(NotificationServicesTest, BuildsOverTheProfileFileAndTheServiceName) {
  test_support::TemporaryFolder temp;
  auto credentials = std::make_shared<platform::FakeCredentialStore>();
  // The space makes the identifier invalid, and this is reported as an error value when the
  // services are built, not at the first command.
  auto refused = make_notification_services(temp.path(), "com qiro", credentials);
  EXPECT_ERROR_TEXT(refused, "invalid desktop application identifier");

  auto services = make_notification_services(temp.path() / "com.qiro.desk", "com.qiro.desk", credentials);
  ASSERT_OK(services);
  // Building the services touches no folder; it appears with the first profile that is written.
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "com.qiro.desk"));
  ASSERT_OK(upsert_notification_profile(*services.value(), sample_profile("a.example")));
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "com.qiro.desk" / "notification-profiles.json"));
  ASSERT_OK(write_notification_session(*services.value(), "notification-service", "a.example", sample_session()));
  // The service name is the application identifier followed by .notification-sessions.
  EXPECT_TRUE(credentials->stored("com.qiro.desk.notification-sessions", "organization:a.example"));
}

}  // namespace
}  // namespace qiro::notification_storage

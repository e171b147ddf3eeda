// Runs against the keyring of the desktop session (scripts/with-desktop-session.sh).
#include <gtest/gtest.h>

#include <unistd.h>

#include "notification_storage_os_vault.h"
#include "notification_storage_test_support.h"
#include "platform_credential_store_linux.h"

namespace qiro::notification_storage {
namespace {

// An identifier of its own per run, so runs never see each other's entries.
const std::string kIdentifier = "qiro.vault-test." + std::to_string(::getpid());

// A new vault over a new store object each time, so what it reads has to come from the keyring and
// not from the object that wrote it.
std::shared_ptr<OsCredentialVault> fresh_vault() {
  return OsCredentialVault::create(kIdentifier, std::make_shared<platform::LinuxCredentialStore>()).value();
}

// The name holds Persian letters and an emoji, which UTF-16 writes as a surrogate pair, so the
// round trip covers more than ASCII.
TEST(OsVaultKeyringTest, SetGetWithAFreshVaultThenDelete) {
  const std::string key = "organization:example.com";
  const std::string text =
      R"({"version":1,"accessToken":"a.b.c","refreshToken":"r","expiresAt":1767225600,)"
      R"("person":{"id":"p","displayName":"مریم 😀"}})";
  ASSERT_OK(fresh_vault()->set(key, text));

  auto read = fresh_vault()->get(key);
  ASSERT_OK(read);
  EXPECT_EQ(read.value(), text);

  ASSERT_OK(fresh_vault()->remove(key));
  auto gone = fresh_vault()->get(key);
  ASSERT_OK(gone);
  EXPECT_FALSE(gone.value());
  // Removing an entry that is already gone has to succeed as well.
  EXPECT_OK(fresh_vault()->remove(key));
}

TEST(OsVaultKeyringTest, KeepsOrganizationsApartAndReplacesInPlace) {
  auto vault = fresh_vault();
  ASSERT_OK(vault->set("organization:a.example", "first"));
  ASSERT_OK(vault->set("organization:b.example", "other"));
  ASSERT_OK(vault->set("organization:a.example", "second"));
  EXPECT_EQ(fresh_vault()->get("organization:a.example").value(), "second");
  EXPECT_EQ(fresh_vault()->get("organization:b.example").value(), "other");
  // Entries outlive the process in the session's keyring, so the test takes its own out again.
  ASSERT_OK(vault->remove("organization:a.example"));
  ASSERT_OK(vault->remove("organization:b.example"));
}

// Each 'x' is one UTF-16 code unit, so 1281 is the first length refused and 1280 the longest
// accepted.
TEST(OsVaultKeyringTest, RefusesATextOverTheLimitWithoutStoringIt) {
  auto vault = fresh_vault();
  EXPECT_FALSE(vault->set("organization:big.example", std::string(1281, 'x')).ok());
  // The first value() is the read's result and must be there; what has to be empty is the optional
  // inside it.
  EXPECT_FALSE(fresh_vault()->get("organization:big.example").value());
  ASSERT_OK(vault->set("organization:big.example", std::string(1280, 'x')));
  EXPECT_EQ(fresh_vault()->get("organization:big.example").value(), std::string(1280, 'x'));
  ASSERT_OK(vault->remove("organization:big.example"));
}

}  // namespace
}  // namespace qiro::notification_storage

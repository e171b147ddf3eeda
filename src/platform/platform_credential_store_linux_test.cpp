// Runs against the keyring of the desktop session (scripts/with-desktop-session.sh).
#include "platform_credential_store_linux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <libsecret/secret.h>

namespace qiro::platform {
namespace {

// The optional must hold a value; the tests assert that before they call this.
std::vector<unsigned char> bytes_of(const std::optional<SecretBytes>& secret) {
  return {secret->data(), secret->data() + secret->size()};
}

// The name joins the process id and the running test's name, so parallel runs and neighbouring
// tests work on different services in the shared keyring.
class LinuxCredentialStoreTest : public ::testing::Test {
 protected:
  // A service of its own per test, so runs never see each other's items.
  CredentialName name{"qiro.test." + std::to_string(getpid()) + "." +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                      "organization:example.com"};

  // Runs after a failed assertion as well, so a broken test leaves no item under its name.
  // Removing an absent item succeeds, and the result is ignored.
  void TearDown() override { (void)LinuxCredentialStore().remove(name); }

  // The labels of the items that carry exactly this service and key, read straight from the
  // Secret Service.
  std::vector<std::string> item_labels() {
    // The table has no free functions because it only borrows the literals and the strings of
    // name, which outlive the search; that is also why the const_casts are harmless here.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(name.service.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("key"), const_cast<char*>(name.key.c_str()));
    GError* error = nullptr;
    // Without SECRET_SEARCH_ALL the search would return at most one item, and a duplicate would go
    // unnoticed.
    GList* items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    if (error) g_error_free(error);
    std::vector<std::string> labels;
    for (GList* item = items; item; item = item->next) {
      // The label is a new string that the caller must free, so it is copied into the vector
      // first.
      gchar* label = secret_item_get_label(SECRET_ITEM(item->data));
      labels.emplace_back(label ? label : "");
      g_free(label);
    }
    // Frees the list and drops the reference held on each item.
    g_list_free_full(items, g_object_unref);
    return labels;
  }
};

TEST_F(LinuxCredentialStoreTest, StoresABinaryBlobThatAFreshInstanceReadsBack) {
  // Ten bytes with zeros inside and at the end, plus sequences that are not valid UTF-8: a store
  // that cut at the first zero would return one byte, and one that treated the blob as text could
  // refuse or alter it.
  const std::vector<unsigned char> blob{'{', 0, '"', 0, 0xFF, 0xD8, 0x3D, 0xD8, 0, 0};
  ASSERT_TRUE(LinuxCredentialStore().write(name, blob).ok());

  // A second instance does the reading, so the bytes must come from the keyring and not from the
  // object that wrote them.
  auto read = LinuxCredentialStore().read(name);
  ASSERT_TRUE(read.ok());
  ASSERT_TRUE(read.value().has_value());
  EXPECT_EQ(bytes_of(read.value()), blob);
}

TEST_F(LinuxCredentialStoreTest, LabelsTheItemWithKeyAndService) {
  const std::vector<unsigned char> blob{'x', 0};
  ASSERT_TRUE(LinuxCredentialStore().write(name, blob).ok());
  EXPECT_EQ(item_labels(), std::vector<std::string>{"organization:example.com." + name.service});
}

TEST_F(LinuxCredentialStoreTest, ReplacesInsteadOfAddingASecondItem) {
  LinuxCredentialStore store;
  ASSERT_TRUE(store.write(name, std::vector<unsigned char>{'a', 0}).ok());
  ASSERT_TRUE(store.write(name, std::vector<unsigned char>{'b', 0, 'c', 0}).ok());
  // Counted in the keyring itself, because a read returns one value and would not reveal a
  // leftover second item.
  EXPECT_EQ(item_labels().size(), 1u);
  auto read = store.read(name);
  ASSERT_TRUE(read.ok() && read.value());
  // The new blob is longer than the old one, so a partial overwrite would show up here.
  EXPECT_EQ(bytes_of(read.value()), (std::vector<unsigned char>{'b', 0, 'c', 0}));
}

TEST_F(LinuxCredentialStoreTest, KeepsAnEmptyBlobApartFromAbsence) {
  LinuxCredentialStore store;
  ASSERT_TRUE(store.write(name, std::vector<unsigned char>{}).ok());
  auto read = store.read(name);
  ASSERT_TRUE(read.ok());
  // An empty blob must come back as a present value of size 0; nullopt is kept for names under
  // which nothing is stored.
  ASSERT_TRUE(read.value().has_value());
  EXPECT_EQ(read.value()->size(), 0u);
}

TEST_F(LinuxCredentialStoreTest, ReadsAndRemovesNothingWhenNothingIsStored) {
  LinuxCredentialStore store;
  auto read = store.read(name);
  ASSERT_TRUE(read.ok());
  EXPECT_FALSE(read.value().has_value());
  EXPECT_TRUE(store.remove(name).ok());
}

TEST_F(LinuxCredentialStoreTest, RemovesOnlyItsOwnKey) {
  LinuxCredentialStore store;
  // Same service, different key: a removal that matched by service alone would delete both items.
  CredentialName other{name.service, "organization:other.example.com"};
  ASSERT_TRUE(store.write(name, std::vector<unsigned char>{'a', 0}).ok());
  ASSERT_TRUE(store.write(other, std::vector<unsigned char>{'b', 0}).ok());

  ASSERT_TRUE(store.remove(name).ok());
  auto gone = store.read(name);
  auto kept = store.read(other);
  ASSERT_TRUE(gone.ok() && kept.ok());
  EXPECT_FALSE(gone.value().has_value());
  ASSERT_TRUE(kept.value().has_value());
  EXPECT_EQ(bytes_of(kept.value()), (std::vector<unsigned char>{'b', 0}));
  // TearDown removes only the fixture's own name, so this second item is cleaned up here.
  EXPECT_TRUE(store.remove(other).ok());
}

}  // namespace
}  // namespace qiro::platform

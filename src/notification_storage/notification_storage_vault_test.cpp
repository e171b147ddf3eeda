/*
 * Tests the vault in two layers: OsCredentialVault over a fake platform store, and CachingVault
 * over a scripted inner vault. The first group checks the encoding, names and size limits that
 * reach the store and how its failures come back. The second counts inner calls to show when the
 * cache may answer by itself and when it must ask. Tests of overlapping calls fix the order with
 * hold_next, wait_until_held and release, in that sequence, so they do not depend on sleeps or
 * lucky timing.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "notification_storage_caching_vault.h"
#include "notification_storage_os_vault.h"
#include "notification_storage_test_support.h"
#include "platform_credential_store_fake.h"

namespace qiro::notification_storage {
namespace {

using platform::FakeCredentialStore;

// The identifier given to create in the fixture plus ".notification-sessions"; the two must change
// together.
constexpr std::string_view kService = "com.qiro.desk.notification-sessions";

// Builds the expected bytes without encode_utf16le, so a mistake in that encoder cannot cancel
// itself out in the comparison.
std::vector<unsigned char> utf16(std::u16string_view text) {
  std::vector<unsigned char> blob;
  for (char16_t unit : text) {
    blob.push_back(static_cast<unsigned char>(unit & 0xFF));
    blob.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return blob;
}

class OsVaultTest : public ::testing::Test {
 protected:
  // Shared with the vault, so a test can inspect what was stored, plant damaged bytes or make a
  // call fail. It must be declared before vault, whose initializer uses it.
  std::shared_ptr<FakeCredentialStore> store = std::make_shared<FakeCredentialStore>();
  std::shared_ptr<OsCredentialVault> vault = OsCredentialVault::create("com.qiro.desk", store).value();
};

TEST_F(OsVaultTest, StoresTheTextAsUtf16UnderKeyAndService) {
  ASSERT_OK(vault->set("organization:example.com", "{\"a\":\"\u0645\U0001F600\"}"));
  EXPECT_EQ(store->stored(std::string(kService), "organization:example.com"),
            utf16(u"{\"a\":\"\u0645\U0001F600\"}"));
  const auto calls = store->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].service, kService);
  EXPECT_EQ(calls[0].key, "organization:example.com");
  // The target name is the key, a dot and the service, so it is unique to the pair and not just to
  // the key.
  EXPECT_EQ(calls[0].target_name, "organization:example.com.com.qiro.desk.notification-sessions");
}

TEST_F(OsVaultTest, ReadsBackWhatItStoredAndNoneForNothing) {
  auto missing = vault->get("organization:example.com");
  ASSERT_OK(missing);
  EXPECT_FALSE(missing.value());
  ASSERT_OK(vault->set("organization:example.com", "value \u06a9"));
  auto read = vault->get("organization:example.com");
  ASSERT_OK(read);
  EXPECT_EQ(read.value(), "value \u06a9");
  ASSERT_OK(vault->remove("organization:example.com"));
  ASSERT_OK(vault->remove("organization:example.com"));  // nothing stored is success
  EXPECT_FALSE(vault->get("organization:example.com").value());
}

// The limit counts UTF-16 code units, not characters or UTF-8 bytes: 640 emoji use up 1280 units,
// and 1280 Persian letters fit although they take 2560 bytes in UTF-8.
TEST_F(OsVaultTest, Stores1280CodeUnitsButNot1281) {
  EXPECT_OK(vault->set("k", std::string(1280, 'a')));
  EXPECT_FALSE(vault->set("k", std::string(1281, 'a')).ok());
  std::string wide;
  for (int i = 0; i < 640; ++i) wide += "\U0001F600";  // two units each
  EXPECT_OK(vault->set("k", wide));
  EXPECT_FALSE(vault->set("k", wide + "a").ok());
  std::string persian;
  for (int i = 0; i < 1280; ++i) persian += "\u0645";  // two UTF-8 bytes, one unit
  EXPECT_OK(vault->set("k", persian));
  // The refused writes never reached the store.
  std::size_t writes = 0;
  for (const auto& call : store->calls()) writes += call.operation == "write";
  // Three of the five writes were within the limit. The last of them left 1280 units of two bytes
  // each, hence 2560 below.
  EXPECT_EQ(writes, 3u);
  EXPECT_EQ(store->stored(std::string(kService), "k")->size(), 2560u);
}

TEST_F(OsVaultTest, ABlobThatIsNotUtf16IsAFailureNotAbsence) {
  // An odd length, a high surrogate with nothing after it, and a low surrogate with none before
  // it. If these read as nullopt, a caller could not tell a damaged entry from an empty one.
  const std::vector<std::vector<unsigned char>> damaged = {{0x41}, {0x3D, 0xD8}, {0x00, 0xDE, 0x41, 0x00}};
  for (const auto& blob : damaged) {
    store->put(std::string(kService), "k", blob);
    auto read = vault->get("k");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, VaultError::BackendUnavailable);
  }
}

TEST_F(OsVaultTest, EveryStoreFailureIsBackendUnavailable) {
  // The request covers a single call, so it is repeated before each operation.
  store->fail_next_call();
  EXPECT_FALSE(vault->get("k").ok());
  store->fail_next_call();
  EXPECT_FALSE(vault->set("k", "v").ok());
  EXPECT_FALSE(store->stored(std::string(kService), "k"));
  store->fail_next_call();
  EXPECT_FALSE(vault->remove("k").ok());
  // No store failure is requested here; the refusal comes from the text itself.
  EXPECT_FALSE(vault->set("k", "\xff").ok());  // not UTF-8: cannot be encoded
}

TEST_F(OsVaultTest, RefusesNamesTheStoreWouldRefuse) {
  // With this service name, 513 bytes is the longest key accepted. The unchanged call count below
  // shows that longer ones are turned away before the store is asked, for all three operations.
  EXPECT_OK(vault->set(std::string(513, 'k'), "v"));
  const auto before = store->call_count();
  EXPECT_FALSE(vault->set(std::string(514, 'k'), "v").ok());
  EXPECT_FALSE(vault->get(std::string(514, 'k')).ok());
  EXPECT_FALSE(vault->remove(std::string(514, 'k')).ok());
  EXPECT_EQ(store->call_count(), before);
}

TEST(OsVaultIdentifierTest, AcceptsOnlyPlainAsciiIdentifiersUpTo255Bytes) {
  auto store = std::make_shared<FakeCredentialStore>();
  for (const std::string& good : {std::string("com.qiro.desk"), std::string("A-b_c.9"), std::string(255, 'a')}) {
    auto vault = OsCredentialVault::create(good, store);
    ASSERT_OK(vault) << good;
    EXPECT_EQ(vault.value()->service(), good + ".notification-sessions");
  }
  // Empty, one byte too long, spaces at either end or inside, a slash, a colon, and a letter
  // outside ASCII. Outer spaces are refused, not trimmed.
  for (const std::string& bad : {std::string(), std::string(256, 'a'), std::string(" com.qiro.desk"),
                                 std::string("com.qiro.desk "), std::string("com qiro"), std::string("com/qiro"),
                                 std::string("com:qiro"), std::string("com.q\u00efro")}) {
    EXPECT_ERROR_TEXT(OsCredentialVault::create(bad, store), "invalid desktop application identifier") << bad;
  }
}

// An inner vault that records calls, fails on demand and can hold one call until released, so
// a test can finish other calls while that one is inside the store.
class ScriptedVault final : public CredentialVault {
 public:
  // The value is copied before the hold, so a held read returns what the store had when the read
  // arrived, even if a write lands meanwhile. The inner block drops the lock first because
  // hold_if_asked takes the same mutex, which is not recursive.
  VaultResult<std::optional<std::string>> get(std::string_view key) override {
    std::optional<std::string> value;
    {
      std::lock_guard lock(mutex_);
      ++gets_;
      // std::exchange clears the request as it reads it, so one request fails one call. The
      // counter has already gone up, so failed calls are counted too.
      if (std::exchange(fail_next_, false)) return backend_unavailable();
      auto it = values_.find(std::string(key));
      if (it != values_.end()) value = it->second;
    }
    hold_if_asked("get");
    return value;
  }
  VaultStatus set(std::string_view key, std::string_view value) override {
    {
      std::lock_guard lock(mutex_);
      ++writes_;
      if (std::exchange(fail_next_, false)) return backend_unavailable();
      values_[std::string(key)] = std::string(value);
      // Tested after the value is stored, unlike fail_next_, which returns before anything
      // changes.
      if (std::exchange(apply_then_fail_next_, false)) return backend_unavailable();
    }
    hold_if_asked("set");
    return std::monostate{};
  }
  VaultStatus remove(std::string_view key) override {
    {
      std::lock_guard lock(mutex_);
      ++writes_;
      if (std::exchange(fail_next_, false)) return backend_unavailable();
      values_.erase(std::string(key));
      if (std::exchange(apply_then_fail_next_, false)) return backend_unavailable();
    }
    hold_if_asked("remove");
    return std::monostate{};
  }

  // Whichever operation comes next uses this up, reads included; apply_then_fail_next is used up
  // only by set and remove.
  void fail_next() {
    std::lock_guard lock(mutex_);
    fail_next_ = true;
  }
  // The next write or delete changes the store and answers a failure all the same.
  void apply_then_fail_next() {
    std::lock_guard lock(mutex_);
    apply_then_fail_next_ = true;
  }
  // The next call of this operation does its work, then waits inside the vault until release().
  void hold_next(std::string operation) {
    std::lock_guard lock(mutex_);
    hold_ = std::move(operation);
  }
  // Returns at once if the call is already waiting, so it does not matter which thread gets there
  // first.
  void wait_until_held() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Changes the store without raising a counter, like a change made behind the cache's back.
  void put(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
  }
  int gets() {
    std::lock_guard lock(mutex_);
    return gets_;
  }
  int writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  void hold_if_asked(const std::string& operation) {
    std::unique_lock lock(mutex_);
    // An empty hold_ equals no operation name, so calls pass straight through unless a hold was
    // requested.
    if (hold_ != operation) return;
    // Cleared before waiting, so a second call of the same operation is not held; the
    // overlapping-writes test relies on this.
    hold_.reset();
    held_ = true;
    changed_.notify_all();
    // Waiting gives up the mutex, so other threads can use the vault meanwhile. held_ and
    // released_ are not set back, so one ScriptedVault serves one hold.
    changed_.wait(lock, [this] { return released_; });
  }

  // Guards all the fields below, as tests call the vault from several threads.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::string> values_;
  int gets_ = 0, writes_ = 0;
  bool fail_next_ = false, apply_then_fail_next_ = false, held_ = false, released_ = false;
  std::optional<std::string> hold_;
};

class CachingVaultTest : public ::testing::Test {
 protected:
  std::shared_ptr<ScriptedVault> inner = std::make_shared<ScriptedVault>();
  CachingVault vault{inner};

  // Unwraps a read for short comparisons. A failed read marks the test as failed and then looks
  // like absence.
  std::optional<std::string> get(const std::string& key) {
    auto read = vault.get(key);
    EXPECT_TRUE(read.ok());
    return read.ok() ? read.value() : std::nullopt;
  }
};

TEST_F(CachingVaultTest, CachesKnownAbsenceAfterTheFirstRead) {
  EXPECT_EQ(get("k"), std::nullopt);
  EXPECT_EQ(get("k"), std::nullopt);
  // One inner read for two answers: "nothing stored" is remembered just like a text.
  EXPECT_EQ(inner->gets(), 1);
}

TEST_F(CachingVaultTest, AnswersAReadOfAKnownTextWithoutAskingTheStore) {
  inner->put("k", "stored");
  EXPECT_EQ(get("k"), "stored");
  inner->put("k", "changed from outside");  // not seen again before the next start
  EXPECT_EQ(get("k"), "stored");
  EXPECT_EQ(inner->gets(), 1);
}

TEST_F(CachingVaultTest, SetAndDeleteReachTheStoreThenTheCache) {
  ASSERT_OK(vault.set("k", "new"));
  EXPECT_EQ(get("k"), "new");
  ASSERT_OK(vault.remove("k"));
  EXPECT_EQ(get("k"), std::nullopt);
  ASSERT_OK(vault.remove("never-stored"));
  EXPECT_EQ(get("never-stored"), std::nullopt);
  // Successful writes and deletes fill the cache themselves, so none of the reads above went to
  // the store, not even for a key that was never there.
  EXPECT_EQ(inner->gets(), 0);
  EXPECT_EQ(inner->writes(), 3);
}

// A store may apply a change and still answer a failure; whatever it did, the next read asks it.
TEST_F(CachingVaultTest, AFailedWriteOrDeleteForgetsTheKey) {
  ASSERT_OK(vault.set("k", "old"));
  inner->apply_then_fail_next();
  EXPECT_FALSE(vault.set("k", "new").ok());
  EXPECT_EQ(get("k"), "new");
  // The inner read proves the key was forgotten: a cache still holding "old" would have answered
  // with it and left the count at 0.
  EXPECT_EQ(inner->gets(), 1);

  inner->apply_then_fail_next();
  EXPECT_FALSE(vault.remove("k").ok());
  EXPECT_EQ(get("k"), std::nullopt);
  EXPECT_EQ(inner->gets(), 2);

  ASSERT_OK(vault.set("k", "kept"));
  inner->fail_next();  // refused outright: the store still holds the old text
  EXPECT_FALSE(vault.set("k", "lost").ok());
  EXPECT_EQ(get("k"), "kept");
  // The count rises again because the cache cannot tell this refusal from a failure that did
  // change the store.
  EXPECT_EQ(inner->gets(), 3);
}

TEST_F(CachingVaultTest, AFailedReadCachesNothing) {
  inner->put("k", "stored");
  inner->fail_next();
  auto failed = vault.get("k");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind, VaultError::BackendUnavailable);
  EXPECT_EQ(get("k"), "stored");
  // The failed read counts as one and the retry as the other; had the failure been cached as
  // absence, the retry would have found nothing.
  EXPECT_EQ(inner->gets(), 2);
}

TEST_F(CachingVaultTest, AReadThatMissedDoesNotOverwriteANewerSet) {
  inner->put("k", "old");
  inner->hold_next("get");
  // std::launch::async is needed: a deferred call would not start before reader.get(), and
  // wait_until_held would block forever.
  auto reader = std::async(std::launch::async, [this] { return vault.get("k"); });
  inner->wait_until_held();  // the read has its "old" and waits inside the store

  ASSERT_OK(vault.set("k", "new"));
  // Must come before reader.get(), which otherwise waits for a read that nobody lets go.
  inner->release();
  auto late = reader.get();
  ASSERT_OK(late);
  EXPECT_EQ(late.value(), "old");  // what the store held when the read reached it

  EXPECT_EQ(get("k"), "new");
  // Only the held read reached the store. "new" came from the cache, so the late "old" did not
  // replace it.
  EXPECT_EQ(inner->gets(), 1);
}

TEST_F(CachingVaultTest, AReadThatMissedDoesNotOverwriteANewerDelete) {
  inner->put("k", "old");
  inner->hold_next("get");
  auto reader = std::async(std::launch::async, [this] { return vault.get("k"); });
  inner->wait_until_held();
  ASSERT_OK(vault.remove("k"));
  inner->release();
  ASSERT_OK(reader.get());
  EXPECT_EQ(get("k"), std::nullopt);
  // The remembered absence answered, so the late "old" did not bring the deleted key back.
  EXPECT_EQ(inner->gets(), 1);
}

TEST_F(CachingVaultTest, OverlappingWritesLeaveTheKeyToTheStore) {
  inner->hold_next("set");
  auto first = std::async(std::launch::async, [this] { return vault.set("k", "first"); });
  inner->wait_until_held();  // "first" is in the store, its caller not yet back
  // Passes without waiting, because the first write has already used up the hold.
  ASSERT_OK(vault.set("k", "second"));  // reaches the store last, but its caller returns first
  inner->release();
  ASSERT_OK(first.get());

  // Which write the store kept is unknown to the cache, so it asks.
  EXPECT_EQ(get("k"), "second");
  // A cache that trusted whichever caller returned last would answer "first" and leave this at 0.
  // After the one read settles the matter, the key is cached again.
  EXPECT_EQ(inner->gets(), 1);
  EXPECT_EQ(get("k"), "second");
  EXPECT_EQ(inner->gets(), 1);
}

TEST_F(CachingVaultTest, ManyThreadsReadingOneKeyAgreeWithTheStore) {
  inner->put("k", "v");
  std::vector<std::thread> threads;
  // Atomic because all eight threads may raise it; the check itself waits until they have been
  // joined.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i)
        if (vault.get("k").value() != std::optional<std::string>("v")) ++wrong;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  // Each thread may miss once if all start before the value is cached; the other reads, out of
  // 800, must come from the cache.
  EXPECT_LE(inner->gets(), 8);
}

}  // namespace
}  // namespace qiro::notification_storage

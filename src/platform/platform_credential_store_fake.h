/*
 * Keeps blobs in a map under (service, key) and logs each store operation together with what it
 * carried. Read, write and remove share one order: take the lock, record the call, use up a
 * pending failure, then touch the map. A failed call is thus visible in the log but changes no
 * entry. The helpers for tests take the same lock, so a test may arrange and inspect the store
 * while other threads use it, and they are not logged.
 */
#pragma once
// An in-memory credential store for unit tests: records every call, and fails the next call
// when told to.

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform_credential_store.h"

namespace qiro::platform {

class FakeCredentialStore final : public CredentialStore {
 public:
  struct Call {
    std::string operation;  // "read", "write" or "remove"
    std::string service;
    std::string key;
    std::string target_name;
    std::vector<unsigned char> blob;  // what a write carried
  };

  CredentialStoreResult<std::optional<SecretBytes>> read(const CredentialName& name) override {
    std::lock_guard lock(mutex_);
    // Recorded before the failure check, so call counts include the calls that were made to fail.
    record("read", name, {});
    if (take_failure()) return credential_store_unavailable();
    auto it = entries_.find({name.service, name.key});
    if (it == entries_.end()) return std::optional<SecretBytes>();
    // The caller gets its own copy, which stays valid when a later write replaces the entry.
    return std::optional<SecretBytes>(SecretBytes(std::span<const unsigned char>(it->second)));
  }

  CredentialStoreStatus write(const CredentialName& name, std::span<const unsigned char> blob) override {
    std::lock_guard lock(mutex_);
    record("write", name, blob);
    if (take_failure()) return credential_store_unavailable();
    // An empty blob still creates an entry, so a later read returns an empty secret and not
    // nullopt.
    entries_[{name.service, name.key}].assign(blob.begin(), blob.end());
    return std::monostate{};
  }

  CredentialStoreStatus remove(const CredentialName& name) override {
    std::lock_guard lock(mutex_);
    record("remove", name, {});
    if (take_failure()) return credential_store_unavailable();
    entries_.erase({name.service, name.key});
    return std::monostate{};
  }

  // The next call fails with Unavailable and changes nothing.
  void fail_next_call() {
    std::lock_guard lock(mutex_);
    fail_next_ = true;
  }

  // Puts a blob in place as if another program had stored it.
  void put(const std::string& service, const std::string& key, std::vector<unsigned char> blob) {
    std::lock_guard lock(mutex_);
    entries_[{service, key}] = std::move(blob);
  }

  // Looks at an entry without adding a read to the log or using up a pending failure.
  [[nodiscard]] std::optional<std::vector<unsigned char>> stored(const std::string& service, const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find({service, key});
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }

  // Returns a copy, since a reference would be read after the lock is released, while other
  // threads may still append.
  [[nodiscard]] std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  [[nodiscard]] std::size_t call_count() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }

 private:
  // Expects the caller to hold the mutex, as take_failure() does too; locking here again would
  // deadlock, because std::mutex is not recursive.
  void record(std::string operation, const CredentialName& name, std::span<const unsigned char> blob) {
    calls_.push_back({std::move(operation), name.service, name.key, name.target_name(), {blob.begin(), blob.end()}});
  }

  bool take_failure() { return std::exchange(fail_next_, false); }

  // Mutable so that the const inspection methods can lock it.
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::vector<unsigned char>> entries_;
  std::vector<Call> calls_;
  bool fail_next_ = false;
};

}  // namespace qiro::platform

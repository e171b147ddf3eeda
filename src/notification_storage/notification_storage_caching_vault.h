#pragma once
// A vault that remembers, for the life of the process, what each key was last known to hold
// (absence included), so that reads after the first never reach the operating system. Writes
// and deletes always reach the inner vault first. The cache lock is held only for map work,
// never during a call to the inner vault.
//
// Calls for one key may overlap. The cache never answers something older than what a later
// call left in the store:
// - a read that missed the cache fills it only if no write or delete of the key finished
//   meanwhile (its result may predate that write);
// - when writes or deletes of one key overlap, the order in which they reached the store is
//   unknown, so the key is forgotten and the next read asks the store;
// - a write or delete that failed may have been applied all the same, so the key is forgotten.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "base_fault_flag_mutex.h"
#include "notification_storage_vault.h"

namespace qiro::notification_storage {

class CachingVault final : public CredentialVault {
 public:
  explicit CachingVault(std::shared_ptr<CredentialVault> inner);

  VaultResult<std::optional<std::string>> get(std::string_view key) override;
  VaultStatus set(std::string_view key, std::string_view value) override;
  VaultStatus remove(std::string_view key) override;

 private:
  struct Entry {
    bool known = false;
    std::optional<std::string> value;  // when known: the text, or nullopt for known absence
    std::uint64_t changes = 0;         // writes and deletes of the key that finished, failed ones too
    int writes_in_flight = 0;
    bool writes_overlapped = false;  // since writes_in_flight last was 0
  };

  // Marks a write or delete of the key as started; false when the cache is out of use.
  bool begin_write(const std::string& key);
  // Records the end of a write or delete; value is what the key now holds if it succeeded.
  void end_write(const std::string& key, bool succeeded, std::optional<std::string> value);

  std::shared_ptr<CredentialVault> inner_;
  base::FaultFlagMutex mutex_;
  std::unordered_map<std::string, Entry> entries_;  // guarded by mutex_
};

}  // namespace qiro::notification_storage

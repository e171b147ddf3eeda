#include "notification_storage_caching_vault.h"

#include <utility>

namespace qiro::notification_storage {

CachingVault::CachingVault(std::shared_ptr<CredentialVault> inner) : inner_(std::move(inner)) {}

VaultResult<std::optional<std::string>> CachingVault::get(std::string_view key_view) {
  const std::string key(key_view);
  std::optional<std::uint64_t> changes_before;
  {
    auto guard = mutex_.lock();
    if (!guard.broken()) {
      Entry& entry = entries_[key];
      if (entry.known) return entry.value;
      changes_before = entry.changes;
    }
  }
  auto read = inner_->get(key);
  if (!read) return read;
  if (changes_before) {
    auto guard = mutex_.lock();
    Entry& entry = entries_[key];
    // A write or delete that finished meanwhile knows better than this read; so does one still
    // running, which will fill the entry when it ends.
    if (!guard.broken() && entry.changes == *changes_before && entry.writes_in_flight == 0) {
      entry.known = true;
      entry.value = read.value();
    }
  }
  return read;
}

VaultStatus CachingVault::set(std::string_view key_view, std::string_view value) {
  const std::string key(key_view);
  const bool cached = begin_write(key);
  auto written = inner_->set(key, value);
  if (cached) end_write(key, written.ok(), std::string(value));
  return written;
}

VaultStatus CachingVault::remove(std::string_view key_view) {
  const std::string key(key_view);
  const bool cached = begin_write(key);
  auto removed = inner_->remove(key);
  if (cached) end_write(key, removed.ok(), std::nullopt);
  return removed;
}

bool CachingVault::begin_write(const std::string& key) {
  auto guard = mutex_.lock();
  if (guard.broken()) return false;
  Entry& entry = entries_[key];
  if (entry.writes_in_flight++ > 0) entry.writes_overlapped = true;
  return true;
}

void CachingVault::end_write(const std::string& key, bool succeeded, std::optional<std::string> value) {
  auto guard = mutex_.lock();
  if (guard.broken()) return;
  Entry& entry = entries_[key];
  --entry.writes_in_flight;
  // A failed write may still have reached the store (it can apply a change and answer an
  // error), so the key is forgotten then too, and the next read asks the store.
  ++entry.changes;
  if (succeeded && !entry.writes_overlapped) {
    entry.known = true;
    entry.value = std::move(value);
  } else {
    entry.known = false;
    entry.value.reset();
  }
  if (entry.writes_in_flight == 0) entry.writes_overlapped = false;
}

}  // namespace qiro::notification_storage

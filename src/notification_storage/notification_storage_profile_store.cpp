#include "notification_storage_profile_store.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "base_fault_flag_mutex.h"
#include "base_utf8.h"
#include "notification_storage_profile_rules.h"

namespace qiro::notification_storage {

namespace {

using Kind = NotificationProfileErrorKind;

// One lock for every write in the process, whichever store object makes it: the event-loop
// thread and the blocking pool both write the one file.
base::FaultFlagMutex& store_lock() {
  static base::FaultFlagMutex lock;
  return lock;
}

// Numbers the temporary files of this process.
std::atomic<std::uint64_t> save_counter{0};

NotificationProfileError storage_error(const IoError& error) { return profile_error(Kind::Storage, error.text); }

bool has_parent(const std::filesystem::path& path) { return !path.empty() && path.parent_path() != path; }

std::filesystem::path folder_of(const std::filesystem::path& path) {
  return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

// Holds the folder's lock, shared with other processes, for as long as it lives.
class FolderLock {
 public:
  FolderLock(ProfileFileSystem& files, std::optional<FileHandle> handle) : files_(files), handle_(handle) {}
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    if (handle_) (void)files_.close(*handle_);
  }

 private:
  ProfileFileSystem& files_;
  std::optional<FileHandle> handle_;
};

// Takes the folder's lock; creates the folder first only when `create` says so.
ProfileResult<std::optional<FileHandle>> lock_profiles_folder(ProfileFileSystem& files,
                                                              const std::filesystem::path& path, bool create) {
  if (!has_parent(path)) return std::optional<FileHandle>();  // the save reports it
  if (create) {
    if (auto created = files.create_directories(folder_of(path)); !created) return storage_error(created.error());
  }
  auto held = files.lock_folder(folder_of(path));
  if (!held) return storage_error(held.error());
  return held.value();
}

// Loads, changes and saves under the store lock, which orders this process's threads, and the
// folder's lock, which orders processes: without it two processes' read-modify-write cycles
// would each save over the other's change. A holder that left by a fault may have left
// anything behind, so a broken lock refuses every later write.
template <typename Change>
ProfileStatus locked_write(ProfileFileSystem& files, const std::filesystem::path& path, Change change) {
  auto guard = store_lock().lock();
  if (guard.broken()) return profile_error(Kind::CorruptStorage);
  auto held = lock_profiles_folder(files, path, /*create=*/false);
  if (!held) return held.error();
  if (!held.value() && has_parent(path)) {
    // No folder yet, so no file: a change that fails on the empty list creates nothing.
    NotificationProfilesEnvelope empty;
    if (auto changed = change(empty); !changed) return changed;
    held = lock_profiles_folder(files, path, /*create=*/true);
    if (!held) return held.error();
  }
  const FolderLock folder_lock(files, held.value());
  auto envelope = load_profiles_envelope(files, path);
  if (!envelope) return envelope.error();
  if (auto changed = change(envelope.value()); !changed) return changed;
  return save_profiles_envelope(files, path, envelope.value());
}

// A random part in every temporary name: a process identifier can come again (another
// sandbox, a restart after a crash), and its leftover must not stand in the way.
std::optional<std::string> random_name_part() {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) return std::nullopt;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (auto& digit : text) {
    digit = kDigits[value & 0xF];
    value >>= 4;
  }
  return text;
}

std::string temporary_name_prefix(const std::filesystem::path& target) {
  std::string name = target.filename().string();
  // A name that is not valid Unicode cannot be told apart from garbage in a folder listing.
  if (name.empty() || !base::is_valid_utf8(name)) name = kProfilesFileName;
  return "." + name + ".";
}

ProfileStatus ok() { return std::monostate{}; }

}  // namespace

std::filesystem::path profiles_temporary_path(const std::filesystem::path& target, long process_id,
                                              std::uint64_t save_number, std::string_view unique) {
  return target.parent_path() / (temporary_name_prefix(target) + std::to_string(process_id) + "." +
                                 std::to_string(save_number) + "." + std::string(unique) + ".tmp");
}

ProfileResult<std::size_t> remove_stale_profile_temporaries(ProfileFileSystem& files, const std::filesystem::path& path) {
  auto guard = store_lock().lock();
  if (guard.broken()) return profile_error(Kind::CorruptStorage);
  auto held = lock_profiles_folder(files, path, /*create=*/false);
  if (!held) return held.error();
  if (!held.value()) return std::size_t{0};
  const FolderLock folder_lock(files, held.value());
  // Under both locks no save is under way anywhere, so every temporary file is a leftover.
  auto names = files.list_folder(folder_of(path));
  if (!names) return storage_error(names.error());
  const std::string prefix = temporary_name_prefix(path);
  std::size_t removed = 0;
  for (const auto& name : names.value()) {
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
    if (files.remove(folder_of(path) / name)) ++removed;
  }
  return removed;
}

ProfileResult<NotificationProfilesEnvelope> load_profiles_envelope(ProfileFileSystem& files,
                                                                   const std::filesystem::path& path) {
  auto bytes = files.read_file(path);
  if (!bytes) return storage_error(bytes.error());
  if (!bytes.value()) return NotificationProfilesEnvelope{};
  auto envelope = read_profiles_file(*bytes.value());
  if (!envelope) return profile_error(Kind::CorruptStorage);
  if (envelope.value().version != kProfilesEnvelopeVersion) return profile_error(Kind::UnsupportedEnvelopeVersion);
  if (auto checked = validate_profiles_envelope(envelope.value()); !checked) return checked.error();
  return std::move(envelope).value();
}

ProfileStatus save_profiles_envelope(ProfileFileSystem& files, const std::filesystem::path& path,
                                     const NotificationProfilesEnvelope& envelope) {
  if (auto checked = validate_profiles_envelope(envelope); !checked) return checked;
  auto bytes = write_profiles_file(envelope);
  if (!bytes) return storage_error({IoErrorKind::Other, bytes.error().text});
  // A file over the cap would be refused by every later read, which would lose every profile.
  if (bytes.value().size() > kMaxProfileFileBytes) {
    return storage_error({IoErrorKind::Other, "the profile file would be larger than " +
                                                  std::to_string(kMaxProfileFileBytes / (1024 * 1024)) + " MiB"});
  }

  const std::filesystem::path parent = path.parent_path();
  if (path.empty() || parent == path)
    return storage_error({IoErrorKind::InvalidInput, "profile path has no parent"});
  if (!parent.empty()) {
    if (auto created = files.create_directories(parent); !created) return storage_error(created.error());
  }

  const std::uint64_t save_number = save_counter++;
  const auto unique = random_name_part();
  if (!unique) return storage_error({IoErrorKind::Other, "the system's random source failed"});
  const std::filesystem::path temporary =
      profiles_temporary_path(path, static_cast<long>(::getpid()), save_number, *unique);
  // Once created, and until the rename has happened, leaving this function by any road (an
  // error or a fault) closes and removes the temporary file. A name that exists already
  // belongs to someone else and is left alone.
  struct Cleanup {
    ProfileFileSystem& files;
    const std::filesystem::path& temporary;
    std::optional<FileHandle> open_file;
    bool armed = false;
    ~Cleanup() {
      if (open_file) (void)files.close(*open_file);
      if (armed) (void)files.remove(temporary);
    }
  } cleanup{files, temporary, std::nullopt};

  auto created = files.create_new(temporary);
  if (!created) return storage_error(created.error());
  cleanup.open_file = created.value();
  cleanup.armed = true;

  if (auto written = files.write_all(*cleanup.open_file, bytes.value()); !written) return storage_error(written.error());
  if (auto synced = files.sync(*cleanup.open_file); !synced) return storage_error(synced.error());
  auto closed = files.close(*std::exchange(cleanup.open_file, std::nullopt));
  if (!closed) return storage_error(closed.error());

  if (auto moved = files.rename(temporary, path); !moved) return storage_error(moved.error());
  cleanup.armed = false;
  const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
  if (auto synced = files.sync_directory(folder); !synced) return storage_error(synced.error());
  return ok();
}

FileNotificationProfileStore::FileNotificationProfileStore(std::filesystem::path path,
                                                           std::shared_ptr<ProfileFileSystem> files)
    : path_(std::move(path)), files_(std::move(files)) {}

ProfileResult<std::vector<NotificationProfile>> FileNotificationProfileStore::list_profiles() const {
  auto envelope = load_profiles_envelope(*files_, path_);
  if (!envelope) return envelope.error();
  return std::move(envelope).value().profiles;
}

ProfileResult<std::optional<std::string>> FileNotificationProfileStore::read_active_organization() const {
  auto envelope = load_profiles_envelope(*files_, path_);
  if (!envelope) return envelope.error();
  return std::move(envelope).value().active_organization_id;
}

ProfileResult<std::optional<std::string>> FileNotificationProfileStore::active_organization_id() const {
  return read_active_organization();
}

ProfileStatus FileNotificationProfileStore::upsert_profile(const NotificationProfile& profile) const {
  if (auto checked = validate_notification_profile(profile); !checked) return checked;
  return locked_write(*files_, path_, [&profile](NotificationProfilesEnvelope& envelope) {
    auto& profiles = envelope.profiles;
    auto it = std::find_if(profiles.begin(), profiles.end(), [&profile](const NotificationProfile& stored) {
      return stored.organization_id == profile.organization_id;
    });
    if (it != profiles.end()) {
      *it = profile;
    } else {
      profiles.push_back(profile);
    }
    // The 21st background-enabled profile is refused here, before anything is written.
    return validate_profiles_envelope(envelope);
  });
}

ProfileStatus FileNotificationProfileStore::delete_profile(std::string_view organization_id) const {
  if (auto checked = validate_organization_id(organization_id); !checked) return checked;
  return locked_write(*files_, path_, [organization_id](NotificationProfilesEnvelope& envelope) -> ProfileStatus {
    auto removed = std::erase_if(envelope.profiles, [organization_id](const NotificationProfile& stored) {
      return stored.organization_id == organization_id;
    });
    if (removed == 0) return profile_error(Kind::OrganizationNotFound);
    if (envelope.active_organization_id == organization_id) envelope.active_organization_id.reset();
    return ok();
  });
}

ProfileStatus FileNotificationProfileStore::set_active_organization(
    const std::optional<std::string>& organization_id) const {
  if (organization_id) {
    if (auto checked = validate_organization_id(*organization_id); !checked) return checked;
  }
  return locked_write(*files_, path_, [&organization_id](NotificationProfilesEnvelope& envelope) -> ProfileStatus {
    if (organization_id) {
      bool listed = std::any_of(envelope.profiles.begin(), envelope.profiles.end(),
                                [&organization_id](const NotificationProfile& stored) {
                                  return stored.organization_id == *organization_id;
                                });
      if (!listed) return profile_error(Kind::OrganizationNotFound);
    }
    envelope.active_organization_id = organization_id;
    return ok();
  });
}

}  // namespace qiro::notification_storage

#pragma once
// The desktop's organisation list and active organisation, kept in one file
// (notification-profiles.json in the application data folder). Nothing is kept in memory:
// every operation reads the file afresh. Writes take one process-wide lock and replace the
// file atomically; reads take no lock.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notification_storage_file_system.h"
#include "notification_storage_profile.h"

namespace qiro::notification_storage {

inline constexpr std::string_view kProfilesFileName = "notification-profiles.json";

class NotificationProfileStore {
 public:
  virtual ~NotificationProfileStore() = default;

  [[nodiscard]] virtual ProfileResult<std::vector<NotificationProfile>> list_profiles() const = 0;
  // Replaces the profile of the same organisation in place, or appends it.
  [[nodiscard]] virtual ProfileStatus upsert_profile(const NotificationProfile& profile) const = 0;
  // Also clears the active organisation when it is the one removed.
  [[nodiscard]] virtual ProfileStatus delete_profile(std::string_view organization_id) const = 0;
  [[nodiscard]] virtual ProfileResult<std::optional<std::string>> read_active_organization() const = 0;
  // nullopt clears it; an identifier must name a stored profile.
  [[nodiscard]] virtual ProfileStatus set_active_organization(const std::optional<std::string>& organization_id) const = 0;
};

// Where the session broker learns which organisation the main window may use.
class ActiveOrganizationSource {
 public:
  virtual ~ActiveOrganizationSource() = default;
  [[nodiscard]] virtual ProfileResult<std::optional<std::string>> active_organization_id() const = 0;
};

class FileNotificationProfileStore final : public NotificationProfileStore, public ActiveOrganizationSource {
 public:
  FileNotificationProfileStore(std::filesystem::path path, std::shared_ptr<ProfileFileSystem> files);

  ProfileResult<std::vector<NotificationProfile>> list_profiles() const override;
  ProfileStatus upsert_profile(const NotificationProfile& profile) const override;
  ProfileStatus delete_profile(std::string_view organization_id) const override;
  ProfileResult<std::optional<std::string>> read_active_organization() const override;
  ProfileStatus set_active_organization(const std::optional<std::string>& organization_id) const override;
  ProfileResult<std::optional<std::string>> active_organization_id() const override;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::shared_ptr<ProfileFileSystem> files_;
};

// A missing file is the empty list (nothing is written); a file that does not read by the
// record rules is CorruptStorage; then the version and the envelope rule.
[[nodiscard]] ProfileResult<NotificationProfilesEnvelope> load_profiles_envelope(ProfileFileSystem& files,
                                                                                 const std::filesystem::path& path);

// Checks the envelope, then writes it to ".<name>.<pid>.<n>.<random>.tmp" beside the target
// (created exclusively), flushes it, renames it over the target and syncs the folder. On any
// failure the temporary file it created is removed and the target is left as it was.
[[nodiscard]] ProfileStatus save_profiles_envelope(ProfileFileSystem& files, const std::filesystem::path& path,
                                                   const NotificationProfilesEnvelope& envelope);

// The temporary file's name for one save.
[[nodiscard]] std::filesystem::path profiles_temporary_path(const std::filesystem::path& target, long process_id,
                                                            std::uint64_t save_number, std::string_view unique);

// Removes the temporary files that saves of processes which ended mid-save left beside the
// target; at start. Answers how many went.
[[nodiscard]] ProfileResult<std::size_t> remove_stale_profile_temporaries(ProfileFileSystem& files,
                                                                          const std::filesystem::path& path);

}  // namespace qiro::notification_storage

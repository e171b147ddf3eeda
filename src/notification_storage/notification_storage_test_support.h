/*
 * Gives the tests folder listings, whole-file reads and writes, a valid profile, and result checks
 * that print the error text on failure. The check macros evaluate their argument once and bind it
 * to a const reference, so a temporary result lives until its error text has been printed. The
 * file helpers work on raw bytes, without line-ending conversion.
 */
#pragma once
// Small vocabulary shared by the tests of this folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "notification_storage_profile.h"
#include "platform_temporary_directory.h"

namespace qiro::notification_storage::test_support {

class TemporaryFolder : public platform::testing::TemporaryDirectory {
 public:
  // The names of the folder's entries, sorted.
  [[nodiscard]] std::vector<std::string> entries(const std::filesystem::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // The directory iterator promises no order, so without sorting a comparison with a fixed list
    // could pass on one file system and fail on another.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Gives nullopt when the file cannot be opened and an empty string for an empty file, so a test
// can tell the two apart.
inline std::optional<std::string> file_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  // With an empty file this inserts nothing and sets the fail bit of bytes; str() still returns
  // the empty text.
  bytes << file.rdbuf();
  return bytes.str();
}

inline void put_file(const std::filesystem::path& path, const std::string& bytes) {
  // Creates missing parent folders and accepts existing ones, so tests can write into a nested
  // path directly.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

// A profile that passes every rule, for the organisation given.
inline NotificationProfile sample_profile(std::string organization_id, bool background_enabled = false) {
  NotificationProfile profile;
  profile.title = "Org " + organization_id;
  profile.api_origin = "https://api." + organization_id;
  profile.chat_api_origin = "https://chat." + organization_id;
  profile.notification_socket_origin = "wss://notify." + organization_id;
  profile.background_enabled = background_enabled;
  profile.connection_label = organization_id;
  // Moved last, because the lines above still read organization_id; moving it earlier could leave
  // them with an emptied string.
  profile.organization_id = std::move(organization_id);
  return profile;
}

}  // namespace qiro::notification_storage::test_support

// Result checks that show the error text; more context may be streamed after them, as after
// any gtest assertion. The switch keeps an enclosing if/else unambiguous, as gtest's own do.
#define EXPECT_OK(result)                                                  \
  switch (0)                                                               \
  case 0:                                                                  \
  default:                                                                 \
    if (const auto& qiro_checked = (result); qiro_checked.ok()) {          \
    } else                                                                 \
      ADD_FAILURE() << "unexpected error: " << qiro_checked.error().text << " "
// FAIL() returns from the enclosing function, so this fits only functions returning void. Use it
// before value() is read, where EXPECT_OK would let the test run on with a failed result.
#define ASSERT_OK(result)                                                  \
  switch (0)                                                               \
  case 0:                                                                  \
  default:                                                                 \
    if (const auto& qiro_checked = (result); qiro_checked.ok()) {          \
    } else                                                                 \
      FAIL() << "unexpected error: " << qiro_checked.error().text << " "
// The result failed with exactly this display text.
#define EXPECT_ERROR_TEXT(result, expected_text)                           \
  switch (0)                                                               \
  case 0:                                                                  \
  default:                                                                 \
    if (const auto& qiro_checked = (result); qiro_checked.ok())            \
      ADD_FAILURE() << "succeeded, expected the error \"" << (expected_text) << "\" "; \
    else                                                                   \
      EXPECT_EQ(qiro_checked.error().text, (expected_text))

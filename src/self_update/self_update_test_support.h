#pragma once
// Test support: a throwaway minisign key made with the minisign tool and signatures made with
// it, each in the Base64 form the update settings and manifests carry; the smallest installer
// contents the recogniser accepts. Errors throw.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform_http_test_server.h"
#include "self_update_commands.h"

namespace qiro::self_update::testing {

[[nodiscard]] std::string to_base64(std::string_view bytes);
[[nodiscard]] std::string from_base64(std::string_view text);

// An MSI package's and an executable's headers, then filler.
[[nodiscard]] std::string msi_content(char filler = 'm');
[[nodiscard]] std::string exe_content(char filler = 'e');

struct ZipEntry {
  std::string name;
  std::string content;
  bool deflate = true;
};
// A ZIP archive as Python's zipfile writes it (not as our own reader imagines it).
[[nodiscard]] std::string make_zip(const std::vector<ZipEntry>& entries, const std::string& comment = "");

class MinisignKey {
 public:
  MinisignKey();

  // Base64 of the public-key file.
  [[nodiscard]] std::string public_key_base64() const;
  // Base64 of the signature file for these bytes: pre-hashed ("ED"), or legacy ("Ed").
  [[nodiscard]] std::string sign(std::string_view bytes, bool legacy = false) const;

 private:
  platform::testing::TemporaryDirectory dir_;
};

// Made once per test process: the key that signs releases, and another one.
[[nodiscard]] const MinisignKey& release_key();
[[nodiscard]] const MinisignKey& other_key();

// The same collaborators with another installer or HTTP client.
[[nodiscard]] UpdateDeps with_installer(const UpdateDeps& deps, platform::Installer& installer);
[[nodiscard]] UpdateDeps with_http(const UpdateDeps& deps, platform::HttpClient& http);

}  // namespace qiro::self_update::testing

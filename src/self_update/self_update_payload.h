#pragma once
// Recognising a downloaded update by its content: an MSI package, an executable installer,
// or a ZIP archive that holds one of them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "self_update_errors.h"

namespace qiro::self_update {

enum class InstallerKind { Msi, Exe };

struct InstallerPayload {
  InstallerKind kind;
  std::vector<std::uint8_t> bytes;  // the installer itself (taken out of an archive)
};

// Largest installer taken out of an archive.
inline constexpr std::uint64_t kMaxExtractedBytes = 512ull << 20;

// An archive yields its first file entry named *.msi or *.exe whose content is recognised as
// an installer. Only stored and deflated entries are read; the archive's bounds are checked at
// every step.
[[nodiscard]] UpdateResult<InstallerPayload> recognise_installer(std::vector<std::uint8_t> bytes);

}  // namespace qiro::self_update

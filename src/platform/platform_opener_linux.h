#pragma once
// The opener on Linux: GIO's default handler for the link's scheme, started directly from its
// desktop entry (no shell in between).

#include "platform_opener.h"

namespace qiro::platform {

class LinuxUrlOpener final : public UrlOpener {
 public:
  [[nodiscard]] PlatformResult<Done> open_url(std::string_view url) override;
};

}  // namespace qiro::platform

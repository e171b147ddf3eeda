#pragma once
// In-memory opener for unit tests: records every link and can fail the next call.

#include <string>
#include <utility>
#include <vector>

#include "platform_opener.h"

namespace qiro::platform {

class FakeUrlOpener final : public UrlOpener {
 public:
  void fail_next_call() { fail_next_ = true; }
  [[nodiscard]] const std::vector<std::string>& opened() const { return opened_; }

  [[nodiscard]] PlatformResult<Done> open_url(std::string_view url) override {
    if (std::exchange(fail_next_, false)) return platform_error(PlatformError::Failed, "cannot open the link: fake failure");
    opened_.emplace_back(url);
    return Done{};
  }

 private:
  bool fail_next_ = false;
  std::vector<std::string> opened_;
};

}  // namespace qiro::platform

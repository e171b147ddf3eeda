#pragma once
// The process's peak resident memory, for the download tests and benchmark.

#include <cstdint>
#include <fstream>
#include <string>

namespace qiro::save_download {

// VmHWM of /proc/self/status in bytes; 0 when it cannot be read.
[[nodiscard]] inline std::uint64_t peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

}  // namespace qiro::save_download

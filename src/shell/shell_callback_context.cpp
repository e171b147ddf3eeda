/*
 * Reads the process arguments back from the kernel's record and ends start-up when a required
 * service is missing.
 */
#include "shell_callback_context.h"

#include <fstream>
#include <iterator>
#include <string>

namespace qiro::lib {

std::vector<std::string> process_command_line() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < raw.size()) {
    const std::size_t end = raw.find('\0', start);
    // The bytes a\0\0b\0 give "a", "" and "b": empty arguments are kept, and a last piece without
    // its NUL is still taken.
    arguments.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return arguments;
}

void fail_missing_state(std::string_view type_name) {
  config::fail_start_up("state not managed: " + std::string(type_name));
}

}  // namespace qiro::lib

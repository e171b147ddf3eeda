/*
 * Builds the command lines that start an MSI package or an executable installer. Both builders
 * first check paths and arguments and return an error before any text is put together; then they
 * quote the pieces and pair the line with the program to run. Arguments for an MSI go through two
 * layers of quoting, since they are a command line inside a property value.
 */
#include "self_update_command_line.h"

#include <optional>

namespace qiro::self_update {
namespace {

UpdateError install_error(std::string text) { return {UpdateErrorKind::Install, std::move(text)}; }

// A path cannot hold a quote or a NUL on Windows; refuse one rather than quote it.
std::optional<UpdateError> check_path(std::string_view path) {
  // The length is given because a view of the bare literal would end at its NUL and look for the
  // quote alone.
  if (path.empty() || path.find_first_of(std::string_view("\"\0", 2)) != std::string_view::npos)
    return install_error("the installer path cannot be put on a command line");
  return std::nullopt;
}

std::optional<UpdateError> check_arguments(const std::vector<std::string>& arguments) {
  // A quote is allowed here, unlike in a path, because quote_windows_argument can escape it; a NUL
  // has no escape.
  for (const auto& argument : arguments)
    if (argument.find('\0') != std::string::npos)
      return install_error("an argument of this process cannot be passed to the installer");
  return std::nullopt;
}

std::string quoted_path(std::string_view path) { return "\"" + std::string(path) + "\""; }

std::string joined_arguments(const std::vector<std::string>& arguments) {
  std::string out;
  for (const auto& argument : arguments) {
    // Even an empty argument adds "", so out is empty before the first one alone.
    if (!out.empty()) out += ' ';
    out += quote_windows_argument(argument);
  }
  return out;
}

}  // namespace

std::string quote_windows_argument(std::string_view argument) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // For a\"b the one backslash becomes 2 * 1 + 1 = 3, followed by the quote: two stand for the
      // backslash, the third escapes the quote.
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

std::string msiexec_property(std::string_view name, std::string_view value) {
  std::string out = std::string(name) + "=\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

UpdateResult<platform::InstallerStart> msi_install_command(std::string_view msiexec, std::string_view package,
                                                           const std::vector<std::string>& process_arguments) {
  if (auto error = check_path(msiexec)) return *error;
  if (auto error = check_path(package)) return *error;
  if (auto error = check_arguments(process_arguments)) return *error;
  // The argument --minimized is first quoted as "--minimized" and then has its quotes doubled
  // inside the property: LAUNCHAPPARGS="""--minimized""".
  std::string line = quoted_path(msiexec) + " /i " + quoted_path(package) +
                     " /quiet /promptrestart AUTOLAUNCHAPP=True " +
                     msiexec_property("LAUNCHAPPARGS", joined_arguments(process_arguments));
  return platform::InstallerStart{std::string(msiexec), std::move(line)};
}

UpdateResult<platform::InstallerStart> exe_install_command(std::string_view installer,
                                                           const std::vector<std::string>& process_arguments) {
  if (auto error = check_path(installer)) return *error;
  if (auto error = check_arguments(process_arguments)) return *error;
  std::string line = quoted_path(installer) + " /S /R /UPDATE /ARGS";
  for (const auto& argument : process_arguments) line += " " + quote_windows_argument(argument);
  return platform::InstallerStart{std::string(installer), std::move(line)};
}

}  // namespace qiro::self_update

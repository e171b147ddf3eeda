/*
 * Checks the installer command lines in two ways: against exact expected text, and by reading them
 * back with small parsers. windows_argv follows the Microsoft C runtime's splitting and
 * msiexec_tokens the Windows Installer's, so a test can show that awkward arguments come back
 * unchanged and add no extra token. For an MSI both run in turn, first over the whole line and
 * then over the property value it carries.
 */
#include "self_update_command_line.h"

#include <gtest/gtest.h>

namespace qiro::self_update {
namespace {

constexpr const char* kMsiexec = R"(C:\Windows\System32\msiexec.exe)";
constexpr const char* kPackage = R"(C:\Users\Sara Ahmadi\AppData\Local\Temp\qiro-update-1\qiro-desk-update-0.2.45.msi)";
constexpr const char* kExe = R"(C:\Users\Sara Ahmadi\AppData\Local\Temp\qiro-update-1\qiro-desk-update-0.2.45.exe)";

// How a program built with the Microsoft C runtime (or CommandLineToArgvW) splits its command
// line: the first word ends at a blank outside quotes and knows no escapes; after it,
// 2n backslashes + quote give n backslashes and toggle quoting, 2n+1 backslashes + quote give
// n backslashes and a literal quote, other backslashes are literal.
std::vector<std::string> windows_argv(std::string_view line) {
  std::vector<std::string> argv;
  std::size_t i = 0;
  std::string first;
  bool quoted = false;
  for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    else
      first += line[i];
  }
  argv.push_back(first);
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        // With three backslashes and a quote, 3 / 2 = 1 backslash is kept and the odd one makes
        // the quote literal; with two, one is kept and the quote is left to the branches below.
        if (backslashes % 2) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          // Two quotes inside a quoted part give one literal quote and leave quoting on; this
          // branch and the step after it skip one quote each.
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, '\\');
        // A blank outside quotes is not taken here: it ends the loop and thereby the argument.
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    // Pushed even when empty, so "" on the line counts as an argument.
    argv.push_back(arg);
  }
  return argv;
}

// How the Windows Installer reads its command line: tokens split at blanks outside quotes; a
// quote toggles quoting and is dropped; inside quotes two quotes are one literal quote.
std::vector<std::string> msiexec_tokens(std::string_view line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::string token;
    bool quoted = false;
    // Quotes may open in the middle of a token: P="a b" is read as the one token P=a b.
    for (; i < line.size() && (quoted || line[i] != ' '); ++i) {
      if (line[i] != '"') {
        token += line[i];
      } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        token += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    }
    tokens.push_back(token);
  }
  return tokens;
}

// Argument lists that strain the quoting: none at all, an empty argument, blanks and tabs, quotes,
// backslashes before a quote or at the end, bytes outside ASCII, and text that looks like switches
// or properties.
const std::vector<std::vector<std::string>> kHostileArguments = {
    {},
    {"--minimized"},
    {"two words", "/x"},
    {R"(say "hi")", R"(x" /qn PROP="1)", "PROP=1"},
    {R"(C:\dir\)", R"(C:\dir\\)", R"(\")", R"(\\")", ""},
    {R"(" /x ")", R"(/i C:\evil.msi)", "\t", "LAUNCHAPPARGS=\"\" /passive"},
    {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \"\\", "end\\\\"},
};

TEST(InstallerCommandLineTest, MsiExactForm) {
  auto none = msi_install_command(kMsiexec, kPackage, {});
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value().program, kMsiexec);
  EXPECT_EQ(none.value().command_line,
            std::string("\"") + kMsiexec + "\" /i \"" + kPackage +
                "\" /quiet /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\"");

  auto some = msi_install_command(kMsiexec, kPackage, {"--minimized", "a b"});
  ASSERT_TRUE(some.ok());
  // The argument a b is quoted to "a b" and then has its quotes doubled; the property adds its own
  // pair, which gives the three quotes at either end of the value.
  EXPECT_TRUE(some.value().command_line.ends_with(R"( LAUNCHAPPARGS="""--minimized"" ""a b""")"))
      << some.value().command_line;
}

TEST(InstallerCommandLineTest, ExeExactForm) {
  auto some = exe_install_command(kExe, {"--minimized", R"(say "hi")"});
  ASSERT_TRUE(some.ok());
  EXPECT_EQ(some.value().program, kExe);
  EXPECT_EQ(some.value().command_line,
            std::string("\"") + kExe + R"(" /S /R /UPDATE /ARGS "--minimized" "say \"hi\"")");
}

TEST(InstallerCommandLineTest, HostileArgumentsAddNoMsiSwitchOrProperty) {
  for (const auto& arguments : kHostileArguments) {
    auto command = msi_install_command(kMsiexec, kPackage, arguments);
    ASSERT_TRUE(command.ok());
    auto tokens = msiexec_tokens(command.value().command_line);
    // Seven tokens whatever the arguments: a quote that ended the property value early could split
    // it into more.
    ASSERT_EQ(tokens.size(), 7u) << command.value().command_line;
    EXPECT_EQ(tokens[0], kMsiexec);
    EXPECT_EQ(tokens[1], "/i");
    EXPECT_EQ(tokens[2], kPackage);
    EXPECT_EQ(tokens[3], "/quiet");
    EXPECT_EQ(tokens[4], "/promptrestart");
    EXPECT_EQ(tokens[5], "AUTOLAUNCHAPP=True");
    ASSERT_TRUE(tokens[6].starts_with("LAUNCHAPPARGS=")) << tokens[6];
    // The property's value is a command line that gives the application back exactly its
    // own arguments.
    std::string value = tokens[6].substr(std::string_view("LAUNCHAPPARGS=").size());
    // windows_argv reads the first word by its own rules, so a program name is put in front and
    // dropped again before the comparison.
    auto relaunched = windows_argv("app.exe " + value);
    EXPECT_EQ(std::vector<std::string>(relaunched.begin() + 1, relaunched.end()), arguments)
        << command.value().command_line;
  }
}

TEST(InstallerCommandLineTest, HostileArgumentsStayAfterArgsForAnExe) {
  for (const auto& arguments : kHostileArguments) {
    auto command = exe_install_command(kExe, arguments);
    ASSERT_TRUE(command.ok());
    std::vector<std::string> expected = {kExe, "/S", "/R", "/UPDATE", "/ARGS"};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(windows_argv(command.value().command_line), expected) << command.value().command_line;
  }
}

TEST(InstallerCommandLineTest, QuotesEveryArgumentEvenAPlainOne) {
  struct Case {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"/x", R"("/x")"},
      {"", R"("")"},
      {"a b", R"("a b")"},
      {R"(a"b)", R"("a\"b")"},
      {R"(a\b)", R"("a\b")"},
      {R"(a\)", R"("a\\")"},
      {R"(a\"b)", R"("a\\\"b")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_windows_argument(c.argument), c.quoted) << c.argument;
  EXPECT_EQ(msiexec_property("P", R"(a "b" c)"), R"(P="a ""b"" c")");
}

// Covers a quote in a path, an empty path and a NUL in an argument; the length 3 keeps that NUL in
// the string, which would otherwise be just a.
TEST(InstallerCommandLineTest, RefusesWhatNoWindowsCommandLineCanCarry) {
  EXPECT_FALSE(msi_install_command(R"(C:\x"y\msiexec.exe)", kPackage, {}).ok());
  EXPECT_FALSE(msi_install_command(kMsiexec, "", {}).ok());
  EXPECT_FALSE(exe_install_command(kExe, {std::string("a\0b", 3)}).ok());
}

}  // namespace
}  // namespace qiro::self_update

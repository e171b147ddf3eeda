// The update commands against a real HTTPS update site on 127.0.0.1, whose certificate comes
// from an authority made for the test and trusted only by the client built here.

#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform_http_linux.h"
#include "platform_http_test_server.h"
#include "platform_installer_fake.h"
#include "self_update_commands.h"
#include "self_update_service.h"
#include "self_update_test_support.h"

namespace qiro::self_update {
namespace {

using json = nlohmann::ordered_json;
using platform::testing::LocalTestServer;
using platform::testing::read_file;
using platform::testing::TemporaryDirectory;
using platform::testing::write_file;
using testing::MinisignKey;
using testing::msi_content;

// Both paths are served by the same local server; the manifest's URL for the installer is built
// from the second one.
constexpr const char* kManifestPath = "/downloads/updater-latest.json";
constexpr const char* kInstallerPath = "/releases/QiroDesk_0.2.45_x64_en-US.msi";

// Runs the commands over real HTTPS with a fake installer. A test sets up the server's replies
// with serve_manifest or serve_release, calls a command with deps(), and then inspects the result,
// the server's request log and what the installer and the exit function recorded.
class UpdateServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The endpoint is known only once the server member exists, so the settings are filled in
    // here. The public key belongs to the pair that signs the manifest below.
    build_ = {server_.url(kManifestPath), key_.public_key_base64()};
    // The default installer route names this file, so it must be in the server's root before an
    // install downloads it.
    write_file(server_.root() / "installer.msi", payload_);
  }

  // Puts the current value of installer_route_ into the routes. A test that changes the member
  // afterwards must call this or serve_release again for the change to reach the server.
  void serve_manifest(json route) { server_.set_routes({{kManifestPath, std::move(route)}, {kInstallerPath, installer_route_}}); }
  void serve_release() {
    // The signature is always made over payload_, whatever the installer route delivers. That lets
    // a test serve different bytes under a genuine signature. Version 0.2.45 is newer than the
    // fixture's 0.2.44, so the release is offered.
    json manifest = {{"version", "0.2.45"},
                     {"notes", "Faster start"},
                     {"pub_date", "2026-08-01T14:12:33Z"},
                     {"platforms",
                      {{"windows-x86_64-msi",
                        {{"url", server_.url(kInstallerPath)}, {"signature", key_.sign(payload_)}}}}}};
    serve_manifest({{"status", 200}, {"headers", {{"Content-Type", "application/json"}}}, {"body", manifest.dump()}});
  }

  // The two process arguments differ on purpose: "/x" looks like an option of msiexec itself, so
  // the install test can show that it is passed on as quoted data.
  UpdateDeps deps(std::function<void(int)> exit) {
    return UpdateDeps{.build_settings = build_,
                      .facility = facility_,
                      .current_version = current_,
                      .http = http_,
                      .installer = installer_,
                      .exit = std::move(exit),
                      .process_arguments = {"--minimized", "/x"},
                      .user_agent = "QiroDesk/0.2.44"};
  }
  UpdateDeps deps() {
    // Records the code and returns, so the test process survives an install that asks to exit.
    return deps([this](int code) { exit_codes_.push_back(code); });
  }

  // Must be declared before http_, whose initializer asks the server for its authority file;
  // members are constructed in declaration order.
  LocalTestServer server_{LocalTestServer::Mode::Https};
  const MinisignKey& key_ = testing::release_key();
  const std::string payload_ = msi_content('u');
  json installer_route_ = {{"status", 200}, {"bodyFile", "installer.msi"}};
  config::ShellBuildSettings build_;
  config::UpdaterSettings facility_{{}, "", "quiet"};
  // Dereferences the parse result without a check, which holds because the literal is a valid
  // version.
  base::SemanticVersion current_ = *base::parse_semantic_version("0.2.44");
  platform::CurlHttpClient http_{{server_.ca_file()}};
  platform::FakeInstaller installer_;
  std::vector<int> exit_codes_;
};

// A 204 reply is a normal answer, not an error: the check gives null and the install gives false.
TEST_F(UpdateServiceTest, NoContentMeansNoUpdate) {
  serve_manifest({{"status", 204}});
  auto checked = check_desktop_update(deps());
  ASSERT_TRUE(checked.ok()) << checked.error().text;
  EXPECT_EQ(checked.value(), json(nullptr));
  auto installed = install_desktop_update(deps());
  ASSERT_TRUE(installed.ok()) << installed.error().text;
  EXPECT_EQ(installed.value(), json(false));

  auto requests = server_.requests();
  // One request per command, both for the manifest, so the install stopped before any download.
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request["path"], kManifestPath);
    EXPECT_EQ(request["headers"]["accept"], "application/json");
    EXPECT_EQ(request["headers"]["user-agent"], "QiroDesk/0.2.44");
  }
}

// The command replaces the HTTP failure with its own text, and the server's body does not appear
// in the error.
TEST_F(UpdateServiceTest, ServerErrorIsNoValidRelease) {
  serve_manifest({{"status", 500}, {"body", "Internal Server Error"}});
  auto checked = check_desktop_update(deps());
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error().text, "Could not fetch a valid release JSON from the remote");
}

TEST_F(UpdateServiceTest, CheckOffersTheSignedRelease) {
  serve_release();
  auto checked = check_desktop_update(deps());
  ASSERT_TRUE(checked.ok()) << checked.error().text;
  // The reply keeps the record's key order on the wire.
  EXPECT_EQ(checked.value().dump(), R"({"version":"0.2.45","currentVersion":"0.2.44","body":"Faster start"})");
}

// Serves a valid release, so the certificate is the only thing wrong. The default client is not
// given the test authority's file, unlike the fixture's http_.
TEST_F(UpdateServiceTest, UntrustedCertificateIsATransportError) {
  serve_release();
  platform::CurlHttpClient system_store;
  auto checked = check_desktop_update(testing::with_http(deps(), system_store));
  ASSERT_FALSE(checked.ok());
  // Looks only for the word "certificate", so the test does not depend on the full wording of the
  // transport error.
  EXPECT_NE(checked.error().text.find("certificate"), std::string::npos) << checked.error().text;
}

// EXPECT_EXIT runs its statement in a child process, whose changes to installer_ and exit_codes_
// are not visible here. The child therefore leaves its findings in a file, which is read after it
// has ended. If the install returns without exiting, the child ends with code 3 and the
// expectation of code 0 fails.
TEST_F(UpdateServiceTest, InstallStartsTheRecordedInstallerAndTheProcessThenExitsZero) {
  serve_release();
  TemporaryDirectory out;
  auto record = out.path() / "started.json";
  // In a child process: the exit function writes what the installer was asked to start,
  // then ends the process the way the host would.
  EXPECT_EXIT(
      {
        auto outcome = install_desktop_update(deps([&](int code) {
          json started = json::array();
          // The two strings become one inner array, program first, which is why the checks below
          // index started[0][0] and started[0][1].
          for (const auto& s : installer_.started()) started.push_back({s.program, s.command_line});
          write_file(record, started.dump());
          // No destructors: they belong to the parent (the test's key folder, for one).
          std::_Exit(code);
        }));
        // Reached only when no exit happened.
        std::fprintf(stderr, "no exit: %s\n", outcome.ok() ? outcome.value().dump().c_str() : outcome.error().text.c_str());
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");

  auto started = json::parse(read_file(record));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0][0], R"(C:\Windows\System32\msiexec.exe)");
  // Inside a quoted MSI property value, a doubled quote stands for one literal quote.
  // LAUNCHAPPARGS thus holds "--minimized" "/x", each argument in its own quotes, and msiexec does
  // not take /x as its own option.
  EXPECT_EQ(started[0][1],
            R"("C:\Windows\System32\msiexec.exe" /i "C:\Users\user\AppData\Local\Temp\qiro-update-1\qiro-desk-update-0.2.45.msi")"
            R"( /quiet /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="""--minimized"" ""/x""")");

  auto requests = server_.requests();
  // The manifest comes first and the installer second. The Accept header changes from JSON to a
  // binary type for the download.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1]["path"], kInstallerPath);
  EXPECT_EQ(requests[1]["headers"]["accept"], "application/octet-stream");
}

// Shows that an install fetches the manifest again and does not rely on what an earlier check
// found.
TEST_F(UpdateServiceTest, InstallAfterTheReleaseWasWithdrawnAnswersFalse) {
  serve_release();
  auto checked = check_desktop_update(deps());
  ASSERT_TRUE(checked.ok()) << checked.error().text;
  ASSERT_EQ(checked.value()["version"], "0.2.45");

  serve_manifest({{"status", 204}});
  auto installed = install_desktop_update(deps());
  ASSERT_TRUE(installed.ok()) << installed.error().text;
  EXPECT_EQ(installed.value(), json(false));
  EXPECT_TRUE(installer_.calls().empty());
  EXPECT_TRUE(exit_codes_.empty());
  // No request went to the installer's path, neither during the check nor after the release was
  // withdrawn.
  for (const auto& request : server_.requests()) EXPECT_EQ(request["path"], kManifestPath);
}

TEST_F(UpdateServiceTest, MissingOrTamperedInstallerIsRefusedAndNothingStarts) {
  serve_release();
  installer_route_ = {{"status", 404}, {"body", "gone"}};
  // Needed a second time because the routes set above still hold the earlier installer route.
  serve_release();
  auto missing = install_desktop_update(deps());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text, "Download request failed with status: 404 Not Found");

  std::string tampered = payload_;
  // Flips the lowest bit of the last byte. The length and the manifest stay the same, so only the
  // signature check can notice the change.
  tampered.back() ^= 1;
  write_file(server_.root() / "tampered.msi", tampered);
  installer_route_ = {{"status", 200}, {"bodyFile", "tampered.msi"}};
  serve_release();
  auto bad = install_desktop_update(deps());
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text, "The signature verification failed");
  // Covers both attempts above: neither the missing file nor the altered one reached the installer
  // or the exit function.
  EXPECT_TRUE(installer_.calls().empty());
  EXPECT_TRUE(exit_codes_.empty());
}

// A null pointer stands for a setting that is absent; an empty expected string means that the
// built-in value stays in use.
struct SourceCase {
  const char* endpoint;
  const char* certificate;
  std::string expected_endpoint;
  std::string expected_ca_file;
};

// Only the local test service may stand in for the update site, and its certificate is trusted
// only for it.
TEST(DevelopmentUpdateSource, TakesOnlyTheLoopbackService) {
  // The accepted cases show that the certificate is optional. The refused ones use plain http, a
  // host name that only begins with the loopback address, and a remote host. In each of those the
  // certificate must be dropped as well, as it must when no endpoint is given.
  const SourceCase cases[] = {
      {nullptr, nullptr, "", ""},
      {"https://127.0.0.1:4431/updates.json", "/tmp/service.pem", "https://127.0.0.1:4431/updates.json", "/tmp/service.pem"},
      {"https://127.0.0.1:4431/updates.json", nullptr, "https://127.0.0.1:4431/updates.json", ""},
      {"http://127.0.0.1:4431/updates.json", "/tmp/service.pem", "", ""},
      {"https://127.0.0.1.example.com/updates.json", "/tmp/service.pem", "", ""},
      {"https://updates.example.com/latest.json", "/tmp/service.pem", "", ""},
      {nullptr, "/tmp/service.pem", "", ""},
  };
  for (const auto& c : cases) {
    auto source = development_update_source_from(c.endpoint, c.certificate);
    EXPECT_EQ(source.endpoint, c.expected_endpoint) << (c.endpoint ? c.endpoint : "(none)");
    EXPECT_EQ(source.ca_file, c.expected_ca_file) << (c.endpoint ? c.endpoint : "(none)");
  }
}

}  // namespace
}  // namespace qiro::self_update

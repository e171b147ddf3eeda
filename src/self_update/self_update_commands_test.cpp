/*
 * Runs both update commands against fake HTTP and installer objects. A test typically publishes a
 * manifest and a payload signed with a test key, calls a command through deps(), and compares the
 * reply with what the fakes recorded: requests, installer calls, written files and exits. The exit
 * callback records instead of ending the process, so a test can go on after an install. The
 * fixture's fakes collect over a whole test, so a final check for no calls covers the loops before
 * it.
 */
#include "self_update_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform_http_fake.h"
#include "platform_installer_fake.h"
#include "platform_installer_linux.h"
#include "self_update_test_support.h"
#include "self_update_updater.h"

namespace qiro::self_update {
namespace {

using json = nlohmann::ordered_json;
using platform::FakeHttpClient;
using platform::FakeInstaller;
using testing::exe_content;
using testing::MinisignKey;
using testing::msi_content;

constexpr const char* kEndpoint = "https://downloads.example.com/downloads/updater-latest.json";
constexpr const char* kInstallerUrl = "https://downloads.example.com/releases/QiroDesk_0.2.45_x64.msi";
constexpr const char* kPackagePath =
    R"(C:\Users\user\AppData\Local\Temp\qiro-update-1\qiro-desk-update-0.2.45.msi)";

// The members depend on one another: build_ takes its key from key_, so key_ must stay above it,
// and deps() hands out references to build_, facility_, current_, http_ and installer_, so its
// result must not outlive the test.
class UpdateCommandsTest : public ::testing::Test {
 protected:
  UpdateDeps deps() {
    // The exit callback stores how many installers had been started at that moment, which lets a
    // test prove that the start came before the exit.
    return UpdateDeps{.build_settings = build_,
                      .facility = facility_,
                      .current_version = current_,
                      .http = http_,
                      .installer = installer_,
                      .exit = [this](int code) { exits_.push_back({code, installer_.started().size()}); },
                      .process_arguments = {"--minimized"}};
  }

  // The manifest offers `version` with one MSI entry signed by `signer`.
  void publish(const std::string& version, const std::string& payload, const MinisignKey& signer,
               std::optional<std::string> notes = "Faster start") {
    // The signature is made over the exact payload served below, so a test that wants a mismatch
    // changes the answer afterwards or passes another signer.
    json manifest = {{"version", version},
                     {"pub_date", "2026-08-01T14:12:33Z"},
                     {"platforms",
                      {{"windows-x86_64-msi", {{"url", kInstallerUrl}, {"signature", signer.sign(payload)}}}}}};
    if (notes) manifest["notes"] = *notes;
    http_.answer(kEndpoint, {200, {{"Content-Type", "application/json"}}, manifest.dump()});
    http_.answer(kInstallerUrl, {200, {}, payload});
  }

  // A success is turned into text as well, so a comparison with an expected error fails with the
  // value that came back and does not ask a success for its error.
  static std::string error_of(const lib::CommandOutcome& outcome) {
    return outcome.ok() ? "(no error: " + outcome.value().dump() + ")" : outcome.error().text;
  }

  const MinisignKey* key_ = &testing::release_key();
  const MinisignKey* other_key_ = &testing::other_key();
  config::ShellBuildSettings build_{kEndpoint, key_->public_key_base64()};
  config::UpdaterSettings facility_{{}, "", "quiet"};
  base::SemanticVersion current_ = *base::parse_semantic_version("0.2.44");
  FakeHttpClient http_;
  FakeInstaller installer_;
  struct Exit {
    int code;
    std::size_t installers_started_before;
  };
  std::vector<Exit> exits_;
};

// Semantic version order decides: a prerelease ranks below its release, so 0.2.44-rc.1 is older
// than the running 0.2.44, while 0.2.45-rc.1 is above it. Build metadata does not count, so
// 0.2.44+build.7 ranks equal to the running version.
TEST_F(UpdateCommandsTest, OffersOnlyAVersionAboveTheRunningOne) {
  struct Case {
    const char* offered;
    bool newer;
  } cases[] = {{"0.2.43", false}, {"0.2.44", false}, {"0.2.44-rc.1", false},
               {"0.2.44+build.7", false}, {"0.2.45-rc.1", true}, {"0.2.45", true}, {"1.0.0", true}};
  for (const auto& c : cases) {
    publish(c.offered, msi_content(), *key_);
    auto checked = check_desktop_update(deps());
    ASSERT_TRUE(checked.ok()) << c.offered << ": " << checked.error().text;
    if (c.newer) {
      EXPECT_EQ(checked.value(), (nlohmann::ordered_json{{"version", c.offered}, {"currentVersion", "0.2.44"}, {"body", "Faster start"}}))
          << c.offered;
    } else {
      EXPECT_EQ(checked.value(), json(nullptr)) << c.offered;
      auto installed = install_desktop_update(deps());
      ASSERT_TRUE(installed.ok()) << c.offered << ": " << installed.error().text;
      EXPECT_EQ(installed.value(), json(false)) << c.offered;
    }
  }
  EXPECT_TRUE(installer_.calls().empty());
  EXPECT_TRUE(exits_.empty());
}

TEST_F(UpdateCommandsTest, UpdateInfoKeepsItsKeyOrderAndANullBody) {
  DesktopUpdateInfo info{"0.2.45", "0.2.44", std::nullopt};
  // Compares the text, which pins the order of the keys as well as their values.
  EXPECT_EQ(info.to_json().dump(), R"({"version":"0.2.45","currentVersion":"0.2.44","body":null})");

  publish("0.2.45", msi_content(), *key_, std::nullopt);
  auto checked = check_desktop_update(deps());
  ASSERT_TRUE(checked.ok()) << checked.error().text;
  // The key has to be there with a null value; a reply that left it out would fail here.
  ASSERT_TRUE(checked.value().contains("body"));
  EXPECT_TRUE(checked.value()["body"].is_null());
}

TEST_F(UpdateCommandsTest, CheckAsksTheEndpointForJsonOverHttpsOnly) {
  publish("0.2.45", msi_content(), *key_);
  ASSERT_TRUE(check_desktop_update(deps()).ok());
  auto requests = http_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].url, kEndpoint);
  EXPECT_EQ(platform::find_header(requests[0].headers, "Accept"), "application/json");
  EXPECT_TRUE(requests[0].https_only);
  EXPECT_EQ(requests[0].max_body_bytes, kMaxManifestBytes);
}

TEST_F(UpdateCommandsTest, EndpointAnswersOtherThanAManifest) {
  // Holds the reply expected from each command: a 204 means no release, which is null for a check
  // and false for an install, while the other statuses give both the same error.
  struct Case {
    int status;
    std::string body;
    lib::CommandOutcome check;
    lib::CommandOutcome install;
  };
  const std::string not_fetched = "Could not fetch a valid release JSON from the remote";
  auto failed = [](std::string text) { return lib::command_failure(lib::CommandError::Failed, std::move(text)); };
  std::vector<Case> cases;
  cases.push_back({204, "", nlohmann::ordered_json(nullptr), nlohmann::ordered_json(false)});
  cases.push_back({500, "oops", failed(not_fetched), failed(not_fetched)});
  cases.push_back({404, "", failed(not_fetched), failed(not_fetched)});
  cases.push_back({302, "", failed(not_fetched), failed(not_fetched)});
  for (const auto& c : cases) {
    http_.answer(kEndpoint, {c.status, {}, c.body});
    auto check = check_desktop_update(deps());
    auto install = install_desktop_update(deps());
    for (auto [got, want] : {std::pair{&check, &c.check}, std::pair{&install, &c.install}}) {
      ASSERT_EQ(got->ok(), want->ok()) << c.status << " " << error_of(*got);
      if (want->ok())
        EXPECT_EQ(got->value(), want->value()) << c.status;
      else
        EXPECT_EQ(got->error().text, want->error().text) << c.status;
    }
  }
  // Arms a failure for the next request alone: the check after it reads the endpoint's answer
  // again. The transport's own text is passed on unchanged.
  http_.fail_next(platform::HttpErrorKind::Transport, "Could not resolve host: downloads.example.com");
  EXPECT_EQ(error_of(check_desktop_update(deps())), "Could not resolve host: downloads.example.com");
  http_.answer(kEndpoint, {200, {}, "{\"version\":"});
  EXPECT_NE(error_of(check_desktop_update(deps())).find("parse error"), std::string::npos);
  // A well-formed manifest without a Windows entry: the error lists the keys in the order they are
  // tried, the MSI key before the general one.
  http_.answer(kEndpoint, {200, {}, R"({"version":"0.2.45","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})"});
  EXPECT_EQ(error_of(install_desktop_update(deps())),
            "the update manifest has no entry for this platform (tried windows-x86_64-msi, windows-x86_64)");
  EXPECT_TRUE(installer_.calls().empty());
}

TEST_F(UpdateCommandsTest, SettingErrorsComeBeforeAnyRequest) {
  // Both settings are wrong at first, and the missing key is reported ahead of the plain http
  // address. Once the key is filled in, the address error shows.
  build_ = {"http://downloads.example.com/downloads/updater-latest.json", ""};
  EXPECT_EQ(error_of(check_desktop_update(deps())), "QIRO_UPDATE_PUBKEY is not configured for this desktop build");
  build_.update_pubkey = key_->public_key_base64();
  EXPECT_EQ(error_of(install_desktop_update(deps())),
            "The configured updater endpoint must use a secure protocol like `https`.");
  EXPECT_TRUE(http_.requests().empty());
}

TEST_F(UpdateCommandsTest, InstallsAVerifiedMsiThenEndsTheProcess) {
  const std::string payload = msi_content();
  publish("0.2.45", payload, *key_);
  auto installed = install_desktop_update(deps());
  // A successful install does not come back as ok: Unanswered is the outcome that stands for a
  // started installer.
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error().kind, lib::CommandError::Unanswered) << installed.error().text;

  std::string command_line = std::string(R"("C:\Windows\System32\msiexec.exe" /i ")") + kPackagePath +
                             R"(" /quiet /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="""--minimized""")";
  // The whole list is compared, so the order lookup, write, start is fixed, and a discard after a
  // good start would fail too.
  EXPECT_EQ(installer_.calls(), (std::vector<std::string>{"windows_installer_program",
                                                          "write_payload qiro-desk-update-0.2.45.msi",
                                                          "start " + command_line}));
  ASSERT_EQ(installer_.started().size(), 1u);
  EXPECT_EQ(installer_.started()[0].program, R"(C:\Windows\System32\msiexec.exe)");
  auto files = installer_.files();
  ASSERT_EQ(files.count(kPackagePath), 1u);
  EXPECT_TRUE(files.at(kPackagePath) == std::vector<std::uint8_t>(payload.begin(), payload.end()));
  // Exit 0, once, after the installer was started.
  ASSERT_EQ(exits_.size(), 1u);
  EXPECT_EQ(exits_[0].code, 0);
  EXPECT_EQ(exits_[0].installers_started_before, 1u);

  // The manifest was fetched again by the install itself, then the installer.
  auto requests = http_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].url, kEndpoint);
  EXPECT_EQ(requests[1].url, kInstallerUrl);
  EXPECT_EQ(platform::find_header(requests[1].headers, "Accept"), "application/octet-stream");
  EXPECT_EQ(requests[1].max_body_bytes, kMaxInstallerBytes);
}

TEST_F(UpdateCommandsTest, InstallsAnExecutableFromAnArchive) {
  const std::string exe = exe_content();
  // The signature covers the ZIP as downloaded; the executable is picked out beside a file that is
  // no installer.
  const std::string zip = testing::make_zip({{"README.txt", "read me"}, {"QiroDesk-setup.exe", exe}});
  publish("0.2.45", zip, *key_);
  auto installed = install_desktop_update(deps());
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error().kind, lib::CommandError::Unanswered) << installed.error().text;
  std::string path = R"(C:\Users\user\AppData\Local\Temp\qiro-update-1\qiro-desk-update-0.2.45.exe)";
  // No windows_installer_program entry: an executable is started directly, so msiexec is not
  // looked up.
  EXPECT_EQ(installer_.calls(),
            (std::vector<std::string>{"write_payload qiro-desk-update-0.2.45.exe",
                                      "start \"" + path + R"(" /S /R /UPDATE /ARGS "--minimized")"}));
  EXPECT_TRUE(installer_.files().at(path) == std::vector<std::uint8_t>(exe.begin(), exe.end()))
      << "the executable, not the archive, is written";
  ASSERT_EQ(exits_.size(), 1u);
}

TEST_F(UpdateCommandsTest, NothingIsWrittenOrStartedWhenTheSignatureDoesNotHold) {
  const std::string payload = msi_content();
  // Offers a correctly signed payload under the general platform key windows-x86_64, so the
  // download address is the one thing that can fail.
  auto offer_at = [&](const char* url) {
    json manifest = {{"version", "0.2.45"},
                     {"platforms", {{"windows-x86_64", {{"url", url}, {"signature", key_->sign(payload)}}}}}};
    http_.answer(kEndpoint, {200, {}, manifest.dump()});
  };
  // arrange runs right before its own install and sets the manifest again, so a case does not
  // depend on the manifest of the one before.
  struct Case {
    const char* label;
    std::function<void()> arrange;
    std::string error;
  } cases[] = {
      {"another key", [&] { publish("0.2.45", payload, *other_key_); },
       "The signature was created with a different key than the one provided"},
      {"tampered installer",
       [&] {
         publish("0.2.45", payload, *key_);
         std::string tampered = payload;
         // Flips one bit of the byte at index 3000 after signing. The manifest keeps the signature
         // of the untouched payload, and the length stays the same.
         tampered[3000] ^= 0x20;
         http_.answer(kInstallerUrl, {200, {}, tampered});
       },
       "The signature verification failed"},
      {"garbage signature",
       [&] {
         publish("0.2.45", payload, *key_);
         // Valid base64 around text that is not a minisign signature, so the outer decoding passes
         // and reading the content fails.
         json manifest = {{"version", "0.2.45"},
                          {"platforms",
                           {{"windows-x86_64", {{"url", kInstallerUrl}, {"signature", testing::to_base64("garbage")}}}}}};
         http_.answer(kEndpoint, {200, {}, manifest.dump()});
       },
       "Invalid encoding in minisign data"},
      {"installer missing",
       [&] {
         publish("0.2.45", payload, *key_);
         http_.answer(kInstallerUrl, {404, {}, "Not here"});
       },
       "Download request failed with status: 404 Not Found"},
      {"installer request fails",
       [&] {
         publish("0.2.45", payload, *key_);
         http_.forget(kInstallerUrl);
       },
       std::string("Could not resolve host for ") + kInstallerUrl},
      {"download address without a scheme", [&] { offer_at("releases/QiroDesk_0.2.45_x64.msi"); },
       "invalid download address in the update manifest: relative URL without a base"},
      {"download address of a scheme that is not fetched", [&] { offer_at("file:///tmp/QiroDesk_0.2.45_x64.msi"); },
       "invalid download address in the update manifest: scheme outside the supported set"},
      {"signed, but no installer",
       [&] { publish("0.2.45", "#!/bin/sh\necho hello\n", *key_); },
       "the update is not a recognised installer (an MSI package, an executable or a ZIP archive holding one)"},
  };
  // In the last case the signature holds, so the refusal comes from recognising the content, still
  // ahead of the first installer call.
  for (const auto& c : cases) {
    c.arrange();
    EXPECT_EQ(error_of(install_desktop_update(deps())), c.error) << c.label;
  }
  EXPECT_TRUE(installer_.calls().empty());
  EXPECT_TRUE(exits_.empty());
}

// Forwards to a fake and arms its failure switch right before one named step.
class FailingStep final : public platform::Installer {
 public:
  // inner is held by reference and must outlive this object; its record still shows the calls that
  // were forwarded, the failing one included.
  FailingStep(FakeInstaller& inner, std::string step, std::string text)
      : inner_(inner), step_(std::move(step)), text_(std::move(text)) {}
  platform::InstallerResult<std::string> windows_installer_program() override {
    arm("windows_installer_program");
    return inner_.windows_installer_program();
  }
  platform::InstallerResult<std::string> write_payload(std::string_view name,
                                                       std::span<const std::uint8_t> bytes) override {
    arm("write_payload");
    return inner_.write_payload(name, bytes);
  }
  platform::InstallerResult<std::monostate> start(const platform::InstallerStart& start) override {
    arm("start");
    return inner_.start(start);
  }
  void discard_payload(const std::string& path) override { inner_.discard_payload(path); }

 private:
  void arm(std::string_view step) {
    // Armed right before the forwarded call, so the steps ahead of the named one succeed: with
    // step "start" the lookup and the write go through. The kind can be the same for all steps
    // because the replies compared here carry just the text.
    if (step == step_) inner_.fail_next(platform::InstallerErrorKind::StartFailed, text_);
  }
  FakeInstaller& inner_;
  std::string step_, text_;
};

TEST_F(UpdateCommandsTest, FailedLookupWriteOrStartIsAnErrorReplyAndTheClientKeepsRunning) {
  publish("0.2.45", msi_content(), *key_);
  struct Case {
    const char* step;
    const char* text;
    // What the fake must have recorded, in order. A discard follows in the start case alone, since
    // in the other two no payload was written.
    std::vector<std::string> calls;
  } cases[] = {
      {"windows_installer_program", "The system cannot find the file specified.", {"windows_installer_program"}},
      {"write_payload", "There is not enough space on the disk.",
       {"windows_installer_program", "write_payload qiro-desk-update-0.2.45.msi"}},
      {"start", "This app can't run on your PC.",
       {"windows_installer_program", "write_payload qiro-desk-update-0.2.45.msi",
        std::string("start \"C:\\Windows\\System32\\msiexec.exe\" /i \"") + kPackagePath +
            R"(" /quiet /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="""--minimized""")",
        std::string("discard_payload ") + kPackagePath}},
  };
  for (const auto& c : cases) {
    // New for each case, so the recorded calls start empty. The fake is declared first because
    // FailingStep refers to it.
    FakeInstaller fake;
    FailingStep installer(fake, c.step, c.text);
    EXPECT_EQ(error_of(install_desktop_update(testing::with_installer(deps(), installer))), c.text) << c.step;
    EXPECT_EQ(fake.calls(), c.calls) << c.step;
    EXPECT_TRUE(fake.started().empty()) << c.step;
    EXPECT_TRUE(fake.files().empty()) << c.step << ": the payload of an installer that never ran is removed";
  }
  EXPECT_TRUE(exits_.empty());
}

TEST_F(UpdateCommandsTest, LinuxAnswersAClearErrorAndKeepsRunning) {
  // The release is valid, so the error comes from the platform's installer and not from a check
  // before it.
  publish("0.2.45", msi_content(), *key_);
  platform::LinuxInstaller linux_installer;
  EXPECT_EQ(error_of(install_desktop_update(testing::with_installer(deps(), linux_installer))),
            "installing desktop updates is not supported on Linux");
  EXPECT_TRUE(exits_.empty());
}

TEST_F(UpdateCommandsTest, InstallRepeatsTheCheckAndAnswersFalseOnceTheReleaseIsWithdrawn) {
  publish("0.2.45", msi_content(), *key_);
  auto checked = check_desktop_update(deps());
  ASSERT_TRUE(checked.ok());
  ASSERT_EQ(checked.value()["version"], "0.2.45");

  // The endpoint now answers 204, as for a withdrawn release. The offer seen a moment ago must not
  // carry over, since the install asks again.
  http_.answer(kEndpoint, {204, {}, ""});
  auto installed = install_desktop_update(deps());
  ASSERT_TRUE(installed.ok()) << installed.error().text;
  EXPECT_EQ(installed.value(), json(false));
  // One request from the check and one from the install; a third would be the download.
  EXPECT_EQ(http_.requests().size(), 2u) << "the installer was not downloaded";
  EXPECT_TRUE(installer_.calls().empty());
  EXPECT_TRUE(exits_.empty());
}

}  // namespace
}  // namespace qiro::self_update

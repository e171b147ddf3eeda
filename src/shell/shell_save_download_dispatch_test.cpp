// The download commands as pages reach them: asynchronous, open to every window.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "host_dispatcher.h"
#include "shell_command_table.h"
#include "host_running_app_fake.h"
#include "platform_file_opener_fake.h"
#include "platform_http_fake.h"
#include "platform_http_test_server.h"
#include "save_download_commands.h"

namespace qiro::save_download {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The command table and the dispatcher are the shell's own; the HTTP client, the file opener and
// the host application are fakes. Each test goes through `call`, so argument decoding and the
// reply text are tested together with the command bodies.
class DownloadDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http_->answer("https://files.example/a.pdf", {200, {}, "pdf bytes", 4096});
    // The services must be managed before the first `call`, since the commands take them from
    // `state_`. The folder is handed over as a function that answers with the temporary directory,
    // so nothing is written to the user's own downloads.
    state_.manage(std::make_shared<DownloadServices>(DownloadServices{
        [this]() -> base::Result<std::filesystem::path, FolderError> { return downloads_; }, http_, opener_}));
  }

  // Waits for the task's one reply: the value's JSON or the error text.
  std::string call(const std::string& name, json arguments, std::optional<std::string> label) {
    std::mutex mutex;
    std::condition_variable replied;
    std::optional<std::string> text;
    // The callback may run on another thread, so it writes `text` under the mutex. It also
    // notifies while holding it: the waiter cannot return and destroy the condition variable until
    // `notify_all` is done.
    lib::CommandCall command{name, std::move(arguments), std::move(label), [&](lib::CommandOutcome outcome) {
                               std::lock_guard lock(mutex);
                               text = outcome.ok() ? outcome.value().dump() : outcome.error().text;
                               replied.notify_all();
                             }};
    // True only says that the command was taken. Refused arguments and failed commands are taken
    // too, and their errors arrive through the callback.
    EXPECT_TRUE(dispatcher_.dispatch(std::move(command)));
    std::unique_lock lock(mutex);
    // The predicate also covers a reply that came before the wait began; a lost one ends as "<no
    // reply>" after five seconds.
    replied.wait_for(lock, 5s, [&] { return text.has_value(); });
    return text.value_or("<no reply>");
  }

  platform::testing::TemporaryDirectory temporary_;
  const std::filesystem::path downloads_ = temporary_.path();
  std::shared_ptr<platform::FakeHttpClient> http_ = std::make_shared<platform::FakeHttpClient>();
  std::shared_ptr<platform::FakeFileOpener> opener_ = std::make_shared<platform::FakeFileOpener>();
  lib::RecordingHostApp app_;
  lib::ManagedState state_;
  lib::TaskRuntime runtime_;
  // Declared last because it is built from the three members above it.
  lib::CommandDispatcher dispatcher_{app_, state_, runtime_, lib::command_table()};
};

TEST_F(DownloadDispatchTest, EveryWindowMaySaveAndOpen) {
  const std::string path = (downloads_ / "QiroDesk" / "a.pdf").string();
  EXPECT_EQ(call("save_download", json{{"url", "https://files.example/a.pdf"}, {"fileName", "a.pdf"}}, "qiro-call-pip"),
            json(path).dump());
  // A command without a value replies with JSON null, so success reads "null".
  EXPECT_EQ(call("open_downloaded_file", json{{"path", path}}, "qiro-toast"), "null");
  EXPECT_EQ(call("open_downloaded_file", json{{"path", path}}, std::nullopt), "null");
  EXPECT_EQ(opener_->calls().size(), 2u);
}

TEST_F(DownloadDispatchTest, BrokenArgumentsAreRefusedBeforeAnythingRuns) {
  // Each call has exactly one flaw, so the text shows which key was refused and why.
  EXPECT_EQ(call("save_download", json{{"url", 1}, {"fileName", "a.pdf"}}, "main"),
            "invalid argument `url` of command `save_download`: expected a string");
  EXPECT_EQ(call("save_download", json{{"url", "https://files.example/a.pdf"}}, "main"),
            "invalid argument `fileName` of command `save_download`: missing required key");
  EXPECT_EQ(call("open_downloaded_file", json{{"file", "x"}}, "main"),
            "invalid argument `path` of command `open_downloaded_file`: missing required key");
  EXPECT_TRUE(http_->requests().empty());
  EXPECT_TRUE(opener_->calls().empty());
}

TEST_F(DownloadDispatchTest, ACommandErrorIsTheReplyText) {
  EXPECT_EQ(call("save_download", json{{"url", "ftp://files.example/a.pdf"}, {"fileName", "a.pdf"}}, "main"),
            "unsupported url scheme: ftp");
  // The path is well formed and decodes, so this refusal comes from the command and not from the
  // argument check.
  EXPECT_EQ(call("open_downloaded_file", json{{"path", "/etc/passwd"}}, "main"), "path is outside the download folder");
}

}  // namespace
}  // namespace qiro::save_download

#pragma once
// Test support: a local HTTP or HTTPS server on 127.0.0.1 (a Node process) whose answers a test
// scripts, with a certificate authority made at start for the HTTPS form. Errors throw, so that
// GoogleTest reports them as failures of the test that set the server up.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform_temporary_directory.h"

namespace qiro::platform::testing {

// Runs a program (no shell) and answers its exit code; its output goes to `log` when given.
int run_program(const std::vector<std::string>& argv, const std::filesystem::path& log = {});

void write_file(const std::filesystem::path& file, std::string_view bytes);
[[nodiscard]] std::string read_file(const std::filesystem::path& file);

class LocalTestServer {
 public:
  enum class Mode { Http, Https };

  explicit LocalTestServer(Mode mode);
  ~LocalTestServer();
  LocalTestServer(const LocalTestServer&) = delete;
  LocalTestServer& operator=(const LocalTestServer&) = delete;

  // "https://127.0.0.1:<port>" + path (or http: for the plain form).
  [[nodiscard]] std::string url(std::string_view path) const;
  [[nodiscard]] std::string origin() const;
  // PEM of the authority that signed the server's certificate (HTTPS form).
  [[nodiscard]] std::string ca_file() const;
  [[nodiscard]] const std::filesystem::path& root() const { return dir_.path(); }

  // Replaces every route: an object keyed by path (see platform_http_test_server.mjs).
  void set_routes(const nlohmann::json& routes);
  // Every request received so far: {method, path, headers}.
  [[nodiscard]] std::vector<nlohmann::json> requests() const;

 private:
  TemporaryDirectory dir_;
  std::string scheme_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace qiro::platform::testing

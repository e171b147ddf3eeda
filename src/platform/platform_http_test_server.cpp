#include "platform_http_test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base_test_paths.h"

extern char** environ;

namespace qiro::platform::testing {
namespace {

std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> out;
  for (const auto& a : args) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

void fail(const std::string& what) { throw std::runtime_error(what); }

}  // namespace

int run_program(const std::vector<std::string>& argv, const std::filesystem::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string log_path = log.empty() ? "/dev/null" : log.string();
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  auto args = argv_of(argv);
  int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) fail("could not start " + argv[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("could not write " + file.string());
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fail("could not read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

LocalTestServer::LocalTestServer(Mode mode) : scheme_(mode == Mode::Https ? "https" : "http") {
  const auto& dir = dir_.path();
  std::vector<std::string> command = {QIRO_TEST_NODE, QIRO_TEST_SERVER_SCRIPT, "--root", dir.string()};
  if (mode == Mode::Https) {
    // A throwaway authority and a server certificate for exactly 127.0.0.1.
    const std::string openssl = QIRO_TEST_OPENSSL;
    auto log = dir / "openssl.log";
    auto p = [&](const char* name) { return (dir / name).string(); };
    write_file(dir / "server.ext",
               "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    bool made =
        run_program({openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                     "-keyout", p("ca.key"), "-out", p("ca.pem"), "-days", "2", "-subj", "/CN=Qiro test authority",
                     "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"},
                    log) == 0 &&
        run_program({openssl, "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                     "-keyout", p("server.key"), "-out", p("server.csr"), "-subj", "/CN=127.0.0.1"},
                    log) == 0 &&
        run_program({openssl, "x509", "-req", "-in", p("server.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
                     "-CAcreateserial", "-out", p("server.pem"), "-days", "2", "-extfile", p("server.ext")},
                    log) == 0;
    if (!made) fail("openssl could not make the test certificates: " + read_file(log));
    command.insert(command.end(), {"--cert", p("server.pem"), "--key", p("server.key")});
  }
  set_routes(nlohmann::json::object());

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) fail("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  auto args = argv_of(command);
  int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    fail("could not start the test server");
  }

  std::string line;
  pollfd fd{out[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos) {
    if (poll(&fd, 1, 10'000) <= 0) break;
    char buffer[64];
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) fail("the test server did not report its port");
}

LocalTestServer::~LocalTestServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

std::string LocalTestServer::origin() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }

std::string LocalTestServer::url(std::string_view path) const { return origin() + std::string(path); }

std::string LocalTestServer::ca_file() const { return (dir_.path() / "ca.pem").string(); }

void LocalTestServer::set_routes(const nlohmann::json& routes) {
  // Renamed into place, so the server never reads half a file.
  auto next = dir_.path() / "routes.json.next";
  write_file(next, routes.dump());
  std::filesystem::rename(next, dir_.path() / "routes.json");
}

std::vector<nlohmann::json> LocalTestServer::requests() const {
  std::vector<nlohmann::json> out;
  std::ifstream in(dir_.path() / "requests.jsonl");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

}  // namespace qiro::platform::testing

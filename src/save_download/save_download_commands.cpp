#include "save_download_commands.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "platform_file_opener_linux.h"
#include "platform_http_linux.h"
#include "save_download_claim.h"
#include "save_download_file_name.h"

namespace qiro::save_download {

namespace {

using lib::CommandError;
using lib::CommandOutcome;

constexpr std::string_view kUnsupportedSchemeText = "unsupported url scheme: ";
constexpr std::string_view kDownloadFailedText = "download failed: ";
constexpr std::string_view kUnknownStatusText = "<unknown status code>";

CommandOutcome fail(std::string text) { return lib::command_failure(CommandError::Failed, std::move(text)); }

std::string os_error_text(int error) { return std::generic_category().message(error); }

// Replies must be valid UTF-8; a path from the file system need not be.
std::string as_reply_text(const std::string& bytes) {
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string text(valid);
  g_free(valid);
  return text;
}

// The scheme the way a URL parser reads it: after leading blanks and control characters, an
// ASCII letter, then letters, digits, "+", "-" or ".", up to the first ":"; tabs and newlines
// are skipped. Lower case; nullopt when the text has none.
std::optional<std::string> scheme_of(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  std::string scheme;
  for (char c : text) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (c == ':' && !scheme.empty()) return scheme;
    if (!(letter || (other && !scheme.empty()))) return std::nullopt;
    scheme += static_cast<char>(letter && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return std::nullopt;
}

bool is_fetched_scheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

std::string status_text(int status) {
  std::string_view phrase = platform::http_reason_phrase(status);
  return std::to_string(status) + " " + std::string(phrase.empty() ? kUnknownStatusText : phrase);
}

// Receives the body into a temporary file in the download folder, created only once a
// successful answer has begun. The file is removed unless it was given its final name.
class TemporaryFileSink final : public platform::HttpBodySink {
 public:
  explicit TemporaryFileSink(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~TemporaryFileSink() override { discard(); }
  TemporaryFileSink(const TemporaryFileSink&) = delete;
  TemporaryFileSink& operator=(const TemporaryFileSink&) = delete;

  bool on_head(const platform::HttpResponseHead& head) override {
    status_ = head.status;
    if (!succeeded()) return false;
    return create();
  }

  bool on_body(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return record_error(errno);
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
  }

  [[nodiscard]] int status() const { return status_; }
  [[nodiscard]] bool succeeded() const { return status_ >= 200 && status_ <= 299; }
  // The first file-system error, or 0.
  [[nodiscard]] int error() const { return error_; }

  // Closes the complete file and gives it the first free name in the folder's candidate
  // order. A name is claimed without replacing or following anything already there, a
  // dangling link included; a name taken meanwhile moves on to the next candidate.
  [[nodiscard]] base::Result<std::filesystem::path, CommandError> finish(std::string_view name) {
    if (fd_ < 0 && !create()) return base::Error<CommandError>{CommandError::Failed, os_error_text(error_)};
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return base::Error<CommandError>{CommandError::Failed, os_error_text(errno)};
    const NameParts parts = split_download_name(name);
    for (std::uint64_t n = 0; n <= std::uint64_t{kLastNumberedCandidate} + 1; ++n) {
      std::filesystem::path candidate = folder_ / (n == 0 ? std::string(name) : download_name_candidate(parts, n));
      const bool last_resort = n > kLastNumberedCandidate;
      if (!last_resort && download_path_exists(candidate)) continue;
      const int claimed = claim_download_name(temporary_, candidate);
      if (claimed == 0) {
        temporary_.clear();
        return candidate;
      }
      if (claimed != EEXIST || last_resort) return base::Error<CommandError>{CommandError::Failed, os_error_text(claimed)};
    }
    return base::Error<CommandError>{CommandError::Failed, os_error_text(EEXIST)};
  }

 private:
  bool create() {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::uint64_t tag = (std::uint64_t{random()} << 32) ^ random();
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(tag));
      temporary_ = folder_ / (std::string(kTemporaryPrefix) + hex + std::string(kTemporarySuffix));
      // 0666 less the umask, as any new file.
      fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd_ >= 0) return true;
      if (errno != EEXIST) break;
    }
    temporary_.clear();
    return record_error(errno);
  }

  bool record_error(int error) {
    if (error_ == 0) error_ = error;
    return false;
  }

  void discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }

  std::filesystem::path folder_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  int status_ = 0;
  int error_ = 0;
};

}  // namespace

std::shared_ptr<DownloadServices> system_download_services(std::string loopback_ca_file) {
  // No download runs yet: every temporary file in the folder is a killed client's.
  if (auto downloads = user_downloads_folder(); downloads.ok()) {
    (void)remove_stale_download_parts(download_folder_in(downloads.value()));
  }
  return std::make_shared<DownloadServices>(DownloadServices{user_downloads_folder,
                                                             std::make_shared<platform::CurlHttpClient>(
                                                                 platform::CurlHttpClient::Options{{}, std::move(loopback_ca_file)}),
                                                             std::make_shared<platform::LinuxFileOpener>()});
}

base::Result<base::Url, CommandError> validate_download_url(std::string_view text) {
  auto parsed = base::parse_url(text);
  if (parsed.ok()) {
    if (!is_fetched_scheme(parsed.value().scheme)) {
      return base::Error<CommandError>{CommandError::Failed,
                                       std::string(kUnsupportedSchemeText) + parsed.value().scheme};
    }
    return parsed.value();
  }
  // The parser declines schemes it does not model, such as file: and mailto:; their scheme
  // alone decides.
  if (parsed.error().kind == base::UrlError::Unsupported) {
    if (auto scheme = scheme_of(text); scheme && !is_fetched_scheme(*scheme)) {
      return base::Error<CommandError>{CommandError::Failed, std::string(kUnsupportedSchemeText) + *scheme};
    }
  }
  return base::Error<CommandError>{CommandError::Failed, parsed.error().text};
}

CommandOutcome save_download(const DownloadServices& services, std::string_view url, std::string_view file_name,
                             std::stop_token stop) {
  auto downloads = services.downloads_folder();
  if (!downloads.ok()) return fail(downloads.error().text);
  const std::filesystem::path folder = download_folder_in(downloads.value());

  auto parsed = validate_download_url(url);
  if (!parsed.ok()) return parsed.error();

  std::error_code created;
  std::filesystem::create_directories(folder, created);
  if (created) return fail(created.message());

  const std::string name = sanitize_download_file_name(file_name);

  platform::HttpRequest request;
  request.url = parsed.value().href();
  // The body goes to disk as it arrives, so its size is not limited here.
  request.max_body_bytes = std::numeric_limits<std::uint64_t>::max();
  TemporaryFileSink sink(folder);
  platform::HttpResult answer = services.http->get(request, sink, std::move(stop));
  if (!answer.ok()) {
    // A sink that stopped the body did so because the disk refused it.
    if (sink.error() != 0) return fail(os_error_text(sink.error()));
    return fail(answer.error().text);
  }
  if (!sink.succeeded()) return fail(std::string(kDownloadFailedText) + status_text(answer.value().status));
  if (sink.error() != 0) return fail(os_error_text(sink.error()));

  auto saved = sink.finish(name);
  if (!saved.ok()) return saved.error();
  return nlohmann::ordered_json(as_reply_text(saved.value().string()));
}

CommandOutcome open_downloaded_file(const DownloadServices& services, std::string_view path) {
  auto downloads = services.downloads_folder();
  if (!downloads.ok()) return fail(downloads.error().text);
  const std::filesystem::path folder = download_folder_in(downloads.value());

  auto resolved = resolve_inside_download_folder(std::filesystem::path(std::string(path)), folder);
  if (!resolved) return fail(std::string(kOutsideDownloadFolderText));

  struct stat info {};
  if (::stat(resolved->c_str(), &info) != 0) return fail(os_error_text(errno));
  auto opened = S_ISDIR(info.st_mode) ? services.opener->show_folder(*resolved) : services.opener->open_file(*resolved);
  if (!opened.ok()) return fail(opened.error().text);
  return nlohmann::ordered_json(nullptr);
}

}  // namespace qiro::save_download

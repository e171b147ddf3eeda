/*
 * Asks the configured endpoint for a manifest, decides whether it offers a newer release, and
 * fetches that release's installer. build_desktop_updater is the way in: it turns build and
 * facility settings into a DesktopUpdater or the first error. A caller then runs check and hands
 * the release it returns to download. Both build their request with request_for and collect the
 * answer in a SuccessBodySink, then judge the status themselves. No signature is checked here;
 * pubkey() hands out the key for that.
 */
#include "self_update_updater.h"

#include <utility>

#include "self_update_settings.h"

namespace qiro::self_update {
namespace {

// The manifest limit covers the whole request. The installer limit covers only a stall, so a large
// download may take longer as long as data keeps coming.
constexpr std::chrono::milliseconds kManifestTimeLimit{30'000};
constexpr std::chrono::milliseconds kInstallerStallLimit{60'000};

bool is_success(int status) { return status >= 200 && status <= 299; }

// Keeps the body of a successful answer only.
class SuccessBodySink final : public platform::MemoryBodySink {
 public:
  // A 204 has no body to keep, though it counts as a success.
  bool on_head(const platform::HttpResponseHead& head) override { return is_success(head.status) && head.status != 204; }
};

platform::HttpRequest request_for(std::string url, std::string_view accept, const std::string& user_agent) {
  platform::HttpRequest request;
  request.url = std::move(url);
  request.headers = {{"Accept", std::string(accept)}};
  // An empty text means no User-Agent header is set here, rather than an empty one.
  if (!user_agent.empty()) request.headers.push_back({"User-Agent", user_agent});
  return request;
}

}  // namespace

nlohmann::ordered_json DesktopUpdateInfo::to_json() const {
  nlohmann::ordered_json out;
  out["version"] = version;
  out["currentVersion"] = current_version;
  out["body"] = body ? nlohmann::ordered_json(*body) : nlohmann::ordered_json(nullptr);
  return out;
}

DesktopUpdater::DesktopUpdater(base::Url endpoint, std::string pubkey, InstallMode mode, std::string user_agent)
    : endpoint_(std::move(endpoint)), pubkey_(std::move(pubkey)), mode_(mode), user_agent_(std::move(user_agent)) {}

UpdateResult<std::optional<UpdateRelease>> DesktopUpdater::check(platform::HttpClient& http,
                                                                 const base::SemanticVersion& current,
                                                                 std::stop_token stop) const {
  auto request = request_for(endpoint_.href(), "application/json", user_agent_);
  // The endpoint is https; its redirects must stay so.
  request.https_only = true;
  request.total_timeout = kManifestTimeLimit;
  request.max_body_bytes = kMaxManifestBytes;

  SuccessBodySink sink;
  auto answer = http.get(request, sink, stop);
  if (!answer.ok()) return UpdateError{UpdateErrorKind::Fetch, answer.error().text};
  int status = answer.value().status;
  // Must come before is_success, which accepts 204 too; the empty body would then go to the
  // manifest parser.
  if (status == 204) return std::optional<UpdateRelease>{};
  if (!is_success(status))
    return UpdateError{UpdateErrorKind::Fetch, "Could not fetch a valid release JSON from the remote"};

  const auto& body = sink.body();
  auto manifest = parse_update_manifest({reinterpret_cast<const char*>(body.data()), body.size()});
  if (!manifest.ok()) return manifest.error();
  // Decided before the platform is looked up, so a manifest that lacks this platform is an error
  // only when its version is newer. With 1.2.0 installed, 1.2.0 and 1.1.9 both give nullopt.
  if (!(manifest.value().version > current)) return std::optional<UpdateRelease>{};
  auto platform = select_platform(manifest.value());
  if (!platform.ok()) return platform.error();
  return std::optional<UpdateRelease>{
      UpdateRelease{manifest.value().version, manifest.value().notes, std::move(platform).value()}};
}

UpdateResult<std::vector<std::uint8_t>> DesktopUpdater::download(platform::HttpClient& http,
                                                                 const UpdateRelease& release,
                                                                 std::stop_token stop) const {
  auto url = base::parse_url(release.platform.url);
  if (!url.ok())
    return UpdateError{UpdateErrorKind::Download, "invalid download address in the update manifest: " + url.error().text};

  auto request = request_for(url.value().href(), "application/octet-stream", user_agent_);
  request.stall_timeout = kInstallerStallLimit;
  request.max_body_bytes = kMaxInstallerBytes;

  SuccessBodySink sink;
  auto answer = http.get(request, sink, stop);
  if (!answer.ok()) return UpdateError{UpdateErrorKind::Download, answer.error().text};
  int status = answer.value().status;
  if (!is_success(status)) {
    // Gives "404 Not Found", or just the number when the status has no known phrase.
    std::string shown = std::to_string(status);
    if (auto phrase = platform::http_reason_phrase(status); !phrase.empty()) shown += " " + std::string(phrase);
    return UpdateError{UpdateErrorKind::Download, "Download request failed with status: " + shown};
  }
  return std::move(sink.body());
}

UpdateResult<DesktopUpdater> build_desktop_updater(const config::ShellBuildSettings& build,
                                                   const config::UpdaterSettings& facility, std::string user_agent) {
  auto settings = read_updater_settings(build);
  if (!settings.ok()) return settings.error();
  // Refers into settings, which therefore has to outlive the checks below.
  const std::string& text = settings.value().endpoint;
  auto endpoint = base::parse_url(text);
  // The parser declines schemes it does not model (file:, mailto:, …); none of them is https.
  const bool other_scheme = !endpoint.ok() && endpoint.error().kind == base::UrlError::Unsupported &&
                            base::url_scheme(text) != "https";
  if (!endpoint.ok() && !other_scheme)
    return UpdateError{UpdateErrorKind::Endpoint, "invalid updater endpoint: " + endpoint.error().text};
  // other_scheme is tested first because endpoint holds no value in that case. An http address
  // parses and is caught by the second half.
  if (other_scheme || endpoint.value().scheme != "https")
    return UpdateError{UpdateErrorKind::Endpoint,
                       "The configured updater endpoint must use a secure protocol like `https`."};
  if (facility.windows_install_mode != "quiet")
    return UpdateError{UpdateErrorKind::Settings,
                       "unsupported updater install mode: " + facility.windows_install_mode};
  return DesktopUpdater(std::move(endpoint).value(), settings.value().pubkey, InstallMode::Quiet,
                        std::move(user_agent));
}

}  // namespace qiro::self_update

// Prints, for bodies of growing size fetched from a local HTTP server, how long save_download
// took and how far the process's peak resident memory rose. Not a test: run it by hand.
//
//   build/src/save_download/qiro_save_download_bench [MiB ...]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform_file_opener_fake.h"
#include "platform_http_linux.h"
#include "platform_http_test_server.h"
#include "save_download_commands.h"
#include "save_download_memory.h"

using namespace qiro;

int main(int argc, char** argv) {
  std::vector<std::uint64_t> sizes_mib;
  // Text that is not a number becomes 0 here, so such an argument measures an empty body and does
  // not stop the run.
  for (int i = 1; i < argc; ++i) sizes_mib.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes_mib.empty()) sizes_mib = {16, 256, 1024};

  platform::testing::LocalTestServer server(platform::testing::LocalTestServer::Mode::Http);
  platform::testing::TemporaryDirectory temporary;
  const std::filesystem::path downloads = temporary.path();
  // The first lambda refers to downloads, so that variable has to outlive services.
  save_download::DownloadServices services{
      [&]() -> base::Result<std::filesystem::path, save_download::FolderError> { return downloads; },
      std::make_shared<platform::CurlHttpClient>(), std::make_shared<platform::FakeFileOpener>()};

  std::printf("%10s %12s %14s %14s\n", "body MiB", "seconds", "MiB/s", "peak RSS +KiB");
  for (std::uint64_t mib : sizes_mib) {
    server.set_routes({{"/body", {{"status", 200}, {"bodySize", mib << 20}}}});
    // A peak does not fall when memory is freed, so the rise belongs to one size only if the sizes
    // grow. After 1024 MiB, a run of 16 MiB could show 0 even if it used memory of its own.
    const std::uint64_t before = save_download::peak_resident_bytes();
    // The time covers the whole call, with the creation of the file and its final naming as well
    // as the transfer.
    const auto start = std::chrono::steady_clock::now();
    auto saved = save_download::save_download(services, server.url("/body"), "body.bin");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t after = save_download::peak_resident_bytes();
    if (!saved.ok()) {
      std::fprintf(stderr, "download of %llu MiB failed: %s\n", static_cast<unsigned long long>(mib),
                   saved.error().text.c_str());
      // Rows already printed stand, but the remaining sizes are not tried.
      return 1;
    }
    // Gives back the disk space and frees the name body.bin, so the next round does not have to go
    // through numbered candidates.
    std::filesystem::remove(saved.value().get<std::string>());
    std::printf("%10llu %12.2f %14.1f %14llu\n", static_cast<unsigned long long>(mib), seconds,
                static_cast<double>(mib) / seconds, static_cast<unsigned long long>((after - before) / 1024));
  }
  return 0;
}

// Prints, for profile files made to cost the reader as much as the size cap allows, how long
// the reader alone and the two read commands, which load the file through the store, take (the
// quickest of a few rounds). Not a test: run it by hand.
//
//   build/src/notification_storage/qiro_notification_storage_bench [rounds]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "notification_storage_commands.h"
#include "notification_storage_profile_file_shapes.h"
#include "notification_storage_services.h"
#include "platform_credential_store_fake.h"
#include "platform_temporary_directory.h"

using namespace qiro;
using namespace qiro::notification_storage;

namespace {

double quickest_ms(int rounds, const std::function<void()>& run) {
  double best = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (round == 0 || ms < best) best = ms;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  platform::testing::TemporaryDirectory folder;
  auto services = make_notification_services(folder.path(), "com.qiro.desk", std::make_shared<platform::FakeCredentialStore>());
  if (!services) {
    std::fprintf(stderr, "%s\n", services.error().text.c_str());
    return 1;
  }
  const auto path = folder.path() / kProfilesFileName;
  for (const auto& shape : test_support::hostile_profile_files()) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << shape.text;
    std::string outcome;
    const double reader = quickest_ms(rounds, [&] { outcome = read_profiles_file(shape.text).ok() ? "read" : "refused"; });
    const double list = quickest_ms(rounds, [&] { (void)list_notification_profiles(*services.value()); });
    const double active = quickest_ms(rounds, [&] { (void)read_active_notification_organization(*services.value()); });
    const auto replied = list_notification_profiles(*services.value());
    std::printf("profile reader: %.1f MiB %s %s in %.1f ms; list_notification_profiles %.1f ms (%s), "
                "read_active_notification_organization %.1f ms\n",
                static_cast<double>(shape.text.size()) / (1024 * 1024), shape.name.c_str(), outcome.c_str(), reader,
                list, replied.ok() ? "a list" : replied.error().text.c_str(), active);
  }
  return 0;
}

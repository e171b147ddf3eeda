// Its own program: libsecret keeps its connection for the life of the process, so the missing
// bus must be in place before the first call.
#include "platform_credential_store_linux.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qiro::platform {
namespace {

TEST(LinuxCredentialStoreWithoutBusTest, AnswersUnavailableForEveryOperation) {
  ASSERT_EQ(setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qiro-test-bus", 1), 0);
  LinuxCredentialStore store;
  const CredentialName name{"qiro.test", "organization:example.com"};
  const std::vector<unsigned char> blob{'a', 0};

  auto read = store.read(name);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().kind, CredentialStoreError::Unavailable);
  EXPECT_FALSE(store.write(name, blob).ok());
  EXPECT_FALSE(store.remove(name).ok());
}

}  // namespace
}  // namespace qiro::platform

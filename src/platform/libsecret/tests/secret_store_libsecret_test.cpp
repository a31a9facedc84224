// The Secret Service backend where no session bus can be reached: every call
// says so, and nothing is kept anywhere.
#include "platform/libsecret/secret_store_libsecret.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace qv::platform {
namespace {

TEST(LibsecretStore, WithoutASessionBusEveryCallReportsTheMissingService) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvane-test-bus", 1);
  ::unsetenv("DISPLAY");
  auto store = make_libsecret_store();
  auto saved = store->save("test-account", "test label", "sk-never-kept");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().rfind(kNoSecretStore, 0), 0u) << saved.error();
  auto read = store->read("test-account");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().rfind(kNoSecretStore, 0), 0u) << read.error();
  auto removed = store->remove("test-account");
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error().rfind(kNoSecretStore, 0), 0u) << removed.error();
}

}  // namespace
}  // namespace qv::platform

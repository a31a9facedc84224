// The real notifier and file-manager reveal against services on a private
// session bus, and with no service at all.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "plugins/plugins.h"
#include "plugins/tests/support/session.h"
#include "plugins/tests/support/test_app.h"

namespace qv::plugins {
namespace {

using testing::call;

// Introspection data for the Notify and GetCapabilities methods that the mock notification server
// answers. Notify takes (susssasa{sv}i) and returns a u; GetCapabilities returns an as. The
// argument types must match what the handler below unpacks with g_variant_get.
constexpr const char* kNotificationsXml =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "</interface></node>";

constexpr const char* kFileManagerXml =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
    "</interface></node>";

// Each test gets its own dbus-daemon. SetUp points this process's session bus address at it and
// removes DISPLAY, so the plugins under test reach only that bus and have no X display.
class SessionServices : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion in SetUp stops the test body from running, so no test runs against a bus
    // that failed to start.
    ASSERT_TRUE(bus_.ok()) << "dbus-daemon did not start";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
    ::unsetenv("DISPLAY");
  }
  testing::PrivateBus bus_;
  std::shared_ptr<testing::TestApp> app_ = std::make_shared<testing::TestApp>();
};

// The private bus has no activatable services, and no MockService owns the name here. The notify
// call must therefore be answered with an error. The rfind(prefix, 0) == 0 check asserts that the
// error text starts with the prefix.
TEST_F(SessionServices, NotifyWithoutANotificationServerIsAnError) {
  auto plugin = notification();
  auto c = call(*plugin, app_, "notify", {{"title", "Saved"}, {"body", "x"}});
  ASSERT_TRUE(c.failed());
  EXPECT_EQ(c.error().rfind("Notification service unavailable: ", 0), 0u) << c.error();
}

// Runs without the fixture and without any bus. The session bus address is replaced by
// "disabled:", and the same error prefix as with a bus but no server is expected.
TEST(SessionServicesNoBus, NotifyWithoutASessionBusIsAnError) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  ::unsetenv("DISPLAY");
  auto app = std::make_shared<testing::TestApp>();
  auto c = call(*notification(), app, "notify", {{"title", "Saved"}});
  ASSERT_TRUE(c.failed());
  EXPECT_EQ(c.error().rfind("Notification service unavailable: ", 0), 0u) << c.error();
}

// The mock advertises "body-markup", and the test checks that the body reaches the server
// markup-escaped. For example, "<a> & b.png" becomes "&lt;a&gt; &amp; b.png", while the newline
// and the path after it pass unchanged.
TEST_F(SessionServices, NotifySendsTitleAndBodyAndEscapesForMarkupServers) {
  std::mutex m;
  std::vector<std::string> summaries, bodies;
  testing::MockService server(bus_.address(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                              kNotificationsXml, [&](const std::string& method, GVariant* params) -> GVariant* {
                                if (method == "GetCapabilities") {
                                  const gchar* caps[] = {"body", "body-markup", nullptr};
                                  return g_variant_new("(^as)", caps);
                                }
                                const gchar *app, *icon, *summary, *body;
                                guint32 id;
                                // The &s conversions borrow strings from params, and the push_back
                                // calls below copy them before the handler returns. The nullptr
                                // targets skip the as, a{sv} and i arguments.
                                g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &id, &icon, &summary, &body,
                                              nullptr, nullptr, nullptr);
                                // The handler runs on the MockService's own thread, so the vectors
                                // are guarded by the same mutex the test body takes before reading
                                // them.
                                std::lock_guard lock(m);
                                summaries.push_back(summary);
                                bodies.push_back(body);
                                // Gives Notify its (u) reply with an arbitrary notification id.
                                return g_variant_new("(u)", 7u);
                              });
  ASSERT_TRUE(server.ok());
  auto plugin = notification();
  auto c = call(*plugin, app_, "notify", {{"title", "Saved"}, {"body", "Image saved to <a> & b.png\n/tmp/x.png"}});
  ASSERT_TRUE(c.ok()) << c.error();
  std::lock_guard lock(m);
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0], "Saved");
  EXPECT_EQ(bodies[0], "Image saved to &lt;a&gt; &amp; b.png\n/tmp/x.png");
}

// The file name contains a space, which must arrive percent-encoded in the URI handed to
// ShowItems.
TEST_F(SessionServices, RevealAsksTheFileManagerToShowTheItems) {
  testing::TempDir dir;
  auto file = dir.path() / "shot 1.png";
  std::ofstream(file) << "x";
  std::mutex m;
  std::vector<std::string> uris;
  testing::MockService fm(bus_.address(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                          kFileManagerXml, [&](const std::string&, GVariant* params) -> GVariant* {
                            GVariantIter* it = nullptr;
                            const gchar* startup = nullptr;
                            const gchar* uri = nullptr;
                            // "as" yields a heap-allocated iterator, which must be released with
                            // g_variant_iter_free after the loop.
                            g_variant_get(params, "(as&s)", &it, &startup);
                            std::lock_guard lock(m);
                            while (g_variant_iter_next(it, "&s", &uri)) uris.push_back(uri);
                            g_variant_iter_free(it);
                            // ShowItems has no out arguments, and a nullptr reply becomes an empty
                            // return value.
                            return nullptr;
                          });
  ASSERT_TRUE(fm.ok());
  auto c = call(*opener(), app_, "reveal_item_in_dir", {{"paths", {file.string()}}});
  ASSERT_TRUE(c.ok()) << c.error();
  std::lock_guard lock(m);
  ASSERT_EQ(uris.size(), 1u);
  EXPECT_EQ(uris[0], "file://" + dir.path().string() + "/shot%201.png");
}

}  // namespace
}  // namespace qv::plugins

// The login entry: its text, and enable / disable / is_enabled on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plugins/autostart_entry.h"
#include "plugins/plugins.h"
#include "plugins/tests/support/test_app.h"

namespace qv::plugins {
namespace {

using testing::call;

// Reads the whole file into one string, so the test can compare the entry's exact text.
std::string read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AutostartEntry, QuotesExecArgumentsByTheDesktopEntryRules) {
  // Each pair is an argument and the exact Exec text expected for it. A space, $, " or backslash
  // forces double quotes. Inside the quotes, $, " and backslash each get a backslash, and the
  // key's own string escaping then doubles that backslash. So "/opt/a$b/q" is written with two
  // backslashes before the $, and a lone backslash becomes four. A % is doubled without quoting.
  // The empty argument becomes a pair of quotes, so it still counts as one argument.
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/quorvane", "/usr/bin/quorvane"},
      {"/opt/My Apps/quorvane", "\"/opt/My Apps/quorvane\""},
      {"/opt/a$b/q", "\"/opt/a\\\\$b/q\""},
      {"/opt/100%/q", "/opt/100%%/q"},
      {"/opt/\"x\"/q", "\"/opt/\\\\\"x\\\\\"/q\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {"", "\"\""},
  };
  for (const auto& [arg, quoted] : cases) {
    auto q = quote_exec_argument(arg);
    ASSERT_TRUE(q.ok()) << arg;
    EXPECT_EQ(*q, quoted) << arg;
  }
  // An argument that holds a newline is refused rather than escaped.
  EXPECT_FALSE(quote_exec_argument("/opt/a\nb").ok());
}

// Hidden=true or a false GNOME key disables the entry, and spaces around = are allowed. The same
// keys in a later group, such as a desktop action, do not count.
TEST(AutostartEntry, DisabledByHiddenOrTheGnomeKeyInTheMainGroupOnly) {
  EXPECT_TRUE(autostart_entry_enabled("[Desktop Entry]\nExec=q\n"));
  EXPECT_FALSE(autostart_entry_enabled("[Desktop Entry]\nHidden=true\n"));
  EXPECT_FALSE(autostart_entry_enabled("[Desktop Entry]\nX-GNOME-Autostart-enabled = false\n"));
  EXPECT_TRUE(autostart_entry_enabled("[Desktop Entry]\nExec=q\n[Desktop Action x]\nHidden=true\n"));
}

// Each test points XDG_CONFIG_HOME at a private folder named after the process id, so the plugin
// writes there and not into the user's real configuration.
class AutostartPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = std::filesystem::temp_directory_path() / ("qv-autostart-" + std::to_string(::getpid()));
    // The folder is wiped before the test as well as after it, so files left by an earlier run
    // cannot change the outcome.
    std::filesystem::remove_all(config_);
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(config_); }
  std::filesystem::path config_;
  std::shared_ptr<testing::TestApp> app_ = std::make_shared<testing::TestApp>();
};

TEST_F(AutostartPluginTest, EnableWritesTheEntryAndDisableRemovesIt) {
  AutostartOptions o;
  o.executable = "/opt/Quorvane App/quorvane";
  auto plugin = autostart(o);
  EXPECT_EQ(call(*plugin, app_, "is_enabled").value(), false);
  EXPECT_TRUE(call(*plugin, app_, "disable").ok());  // nothing to remove

  ASSERT_TRUE(call(*plugin, app_, "enable").ok());
  // The entry has a fixed name in the autostart folder under the configuration home. Its Exec line
  // quotes the path because of the space in it.
  auto entry = config_ / "autostart" / "app.quorvane.desktop";
  EXPECT_EQ(read(entry),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Quorvane\nComment=Starts Quorvane at login\n"
            "Exec=\"/opt/Quorvane App/quorvane\"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  struct stat st {};
  ASSERT_EQ(::stat(entry.c_str(), &st), 0);
  // Only the permission bits are compared: 0644 gives the owner write access and everyone read
  // access.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(call(*plugin, app_, "is_enabled").value(), true);
  ASSERT_TRUE(call(*plugin, app_, "enable").ok());  // again: same file, no leftovers
  // Comparing a directory iterator with the default end iterator counts the folder's entries. One
  // entry means the second enable replaced the file rather than adding another.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config_ / "autostart"), {}), 1);

  // The user switched it off in the desktop's start-up settings.
  std::ofstream(entry) << "[Desktop Entry]\nExec=quorvane\nHidden=true\n";
  // is_enabled judges the file's content, not just whether it exists, so a hidden entry reports
  // false while the file is still there.
  EXPECT_EQ(call(*plugin, app_, "is_enabled").value(), false);

  // disable still removes the file, even after the user has hidden it.
  ASSERT_TRUE(call(*plugin, app_, "disable").ok());
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_EQ(call(*plugin, app_, "is_enabled").value(), false);
}

TEST_F(AutostartPluginTest, DefaultsToThisExecutableAndReportsUnwritableFolders) {
  auto plugin = autostart();
  ASSERT_TRUE(call(*plugin, app_, "enable").ok());
  auto text = read(config_ / "autostart" / "app.quorvane.desktop");
  // With no options the Exec line names current_executable(). The test searches for it unquoted,
  // so this check holds only while that path needs no quoting.
  EXPECT_NE(text.find("Exec=" + current_executable() + "\n"), std::string::npos) << text;

  std::filesystem::remove_all(config_);
  std::filesystem::create_directories(config_);
  // A plain file sits where the autostart folder belongs, so the folder cannot be created and
  // enable must fail.
  std::ofstream(config_ / "autostart") << "a file where the folder belongs";
  auto failed = call(*autostart(), app_, "enable");
  ASSERT_TRUE(failed.failed());
  // rfind at position 0 checks only the fixed prefix, so any system message may follow it.
  EXPECT_EQ(failed.error().rfind("Failed to enable start at login: ", 0), 0u) << failed.error();
}

}  // namespace
}  // namespace qv::plugins

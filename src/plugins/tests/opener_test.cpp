// What the opener lets through to the desktop, and how.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plugins/open_target.h"
#include "plugins/plugins.h"
#include "plugins/tests/support/test_app.h"

namespace qv::plugins {
namespace {

using testing::call;
using testing::TestApp;

// Records requests instead of launching anything, so tests can see exactly what would have reached
// the desktop; every call succeeds.
struct FakeLauncher : Launcher {
  std::vector<std::string> opened;
  std::vector<std::vector<std::string>> shown;
  Status open_uri(const std::string& uri) override {
    opened.push_back(uri);
    return {};
  }
  Status show_items(const std::vector<std::string>& paths) override {
    shown.push_back(paths);
    return {};
  }
};

TEST(OpenerUrls, OnlyWellFormedWebLinksPass) {
  struct Case {
    const char* url;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {"https://example.com/a?b=c#d", nullptr},
      {"http://user@example.com:8080/", nullptr},
      {"HTTPS://Example.com", nullptr},
      {"javascript:alert(1)", "Refusing to open a URL with the scheme \"javascript\": only http and https links are opened"},
      {"file:///etc/passwd", "Refusing to open a URL with the scheme \"file\": only http and https links are opened"},
      {"ftp://example.com", "Refusing to open a URL with the scheme \"ftp\": only http and https links are opened"},
      {"-e http://x", "Invalid URL: it has no scheme"},
      {"example.com", "Invalid URL: it has no scheme"},
      {"https://exa mple.com", "Invalid URL: it contains white space or control characters"},
      {"https://example.com/\n", "Invalid URL: it contains white space or control characters"},
      {"https:example.com", "Invalid URL: it has no host"},
      {"https:///path", "Invalid URL: it has no host"},
      {"", "Invalid URL: it has no scheme"},
  };
  for (const auto& c : cases) {
    auto r = checked_web_url(c.url);
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.url;
      EXPECT_EQ(r.error(), c.error) << c.url;
    } else {
      EXPECT_TRUE(r.ok()) << c.url << ": " << r.error();
    }
  }
}

TEST(OpenerPlugin, OpensLinksAndRefusesEverythingElseBeforeLaunching) {
  auto app = std::make_shared<TestApp>();
  auto launcher = std::make_shared<FakeLauncher>();
  auto plugin = opener(launcher);
  // A null "with" means the default handler, so it is accepted.
  EXPECT_TRUE(call(*plugin, app, "open_url", {{"url", "https://i.ibb.co/x.png"}, {"with", nullptr}}).ok());
  EXPECT_TRUE(call(*plugin, app, "open_url", {{"url", "javascript:alert(1)"}}).failed());
  // Naming an application is refused with a message of its own.
  EXPECT_EQ(call(*plugin, app, "open_url", {{"url", "https://a.example"}, {"with", "firefox"}}).error(),
            "Opening with a chosen application is not supported");
  EXPECT_TRUE(call(*plugin, app, "open_url", {}).failed());
  // Only the one valid link reached the launcher, so every refusal happens before launching.
  EXPECT_EQ(launcher->opened, std::vector<std::string>{"https://i.ibb.co/x.png"});
}

TEST(OpenerPlugin, OpensAndRevealsExistingLocalPathsOnly) {
  auto dir = std::filesystem::temp_directory_path() / ("qv-opener-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The name holds a space, #, parentheses and a non-ASCII letter, and each of them must be
  // percent-encoded in the file URI.
  auto file = dir / "my shot #1 (ü).png";
  std::ofstream(file) << "x";

  auto app = std::make_shared<TestApp>();
  auto launcher = std::make_shared<FakeLauncher>();
  auto plugin = opener(launcher);

  // A folder given with a trailing slash opens as the same URI as the folder without it.
  EXPECT_TRUE(call(*plugin, app, "open_path", {{"path", dir.string() + "/"}}).ok());
  EXPECT_TRUE(call(*plugin, app, "open_path", {{"path", file.string()}}).ok());
  ASSERT_EQ(launcher->opened.size(), 2u);
  EXPECT_EQ(launcher->opened[0], file_uri(dir.string()));
  // Only the last segment is compared: each character is percent-encoded, and ü becomes its two
  // UTF-8 bytes.
  EXPECT_EQ(launcher->opened[1].substr(launcher->opened[1].rfind('/')), "/my%20shot%20%231%20%28%C3%BC%29.png");

  EXPECT_TRUE(call(*plugin, app, "reveal_item_in_dir", {{"paths", {file.string()}}}).ok());
  // reveal_item_in_dir takes either a list under paths or a single path.
  EXPECT_TRUE(call(*plugin, app, "reveal_item_in_dir", {{"path", file.string()}}).ok());
  ASSERT_EQ(launcher->shown.size(), 2u);
  EXPECT_EQ(launcher->shown[0], std::vector<std::string>{file.string()});

  // A relative path is refused with its text quoted back.
  EXPECT_EQ(call(*plugin, app, "open_path", {{"path", "shots/a.png"}}).error(), "Not an absolute path: shots/a.png");
  EXPECT_EQ(call(*plugin, app, "reveal_item_in_dir", {{"paths", Json::array()}}).error(), "No path given");
  auto gone = call(*plugin, app, "reveal_item_in_dir", {{"paths", {(dir / "gone.png").string()}}});
  // rfind at position 0 checks only the prefix that precedes the missing path.
  EXPECT_EQ(gone.error().rfind("Path not found: ", 0), 0u) << gone.error();
  // With neither key given, the error names the required key paths and the command's full name.
  EXPECT_EQ(call(*plugin, app, "reveal_item_in_dir", {}).error(),
            "invalid args `paths` for command `plugin:opener|reveal_item_in_dir`: command "
            "plugin:opener|reveal_item_in_dir missing required key paths");
  // None of the failed calls reached the launcher.
  EXPECT_EQ(launcher->shown.size(), 2u);
  EXPECT_EQ(launcher->opened.size(), 2u);
  std::filesystem::remove_all(dir);
}

// Opening hands a file to its default handler, which would run a program or
// a launcher entry: those are refused, however they are reached.
TEST(OpenerPlugin, OpensDocumentsButNeverProgramsOrLaunchers) {
  namespace fs = std::filesystem;
  auto dir = fs::temp_directory_path() / ("qv-opener-programs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Each file holds the same two-line script and is given exactly the stated mode, so only the
  // mode and the name tell the files apart.
  const auto make = [&](const std::string& name, fs::perms mode) {
    std::ofstream(dir / name) << "#!/bin/sh\n";
    fs::permissions(dir / name, mode);
    return (dir / name).string();
  };
  const auto rw = fs::perms::owner_read | fs::perms::owner_write;
  const std::string program = make("tool", rw | fs::perms::owner_exec);
  // Any execute bit, even only the group's, makes a file a program, whatever its extension says.
  const std::string group_program = make("shot.png", rw | fs::perms::group_exec);
  const std::string launcher_entry = make("viewer.desktop", rw);
  // The launcher extension is matched regardless of case.
  const std::string upper_entry = make("VIEWER.DESKTOP", rw);
  const std::string document = make("notes.txt", rw);
  // These links have document names but point at a program and a launcher; the refusal follows
  // each link to its target.
  fs::create_symlink(program, dir / "innocent.png");
  fs::create_symlink(launcher_entry, dir / "picture.jpg");

  auto app = std::make_shared<TestApp>();
  auto launcher = std::make_shared<FakeLauncher>();
  auto plugin = opener(launcher);
  const std::string program_text = ": it is an executable program, not a document";
  const std::string launcher_text = ": it is an application launcher, not a document";
  struct Case {
    std::string path, refusal;
  } cases[] = {
      {program, program_text},
      {group_program, program_text},
      {(dir / "innocent.png").string(), program_text},
      {launcher_entry, launcher_text},
      {upper_entry, launcher_text},
      {(dir / "picture.jpg").string(), launcher_text},
  };
  // The refusal names the path as it was given, which is the link and not its target, followed by
  // the reason.
  for (const auto& c : cases)
    EXPECT_EQ(call(*plugin, app, "open_path", {{"path", c.path}}).error(), "Refusing to open " + c.path + c.refusal);
  EXPECT_TRUE(launcher->opened.empty());

  EXPECT_TRUE(call(*plugin, app, "open_path", {{"path", document}}).ok());
  EXPECT_TRUE(call(*plugin, app, "open_path", {{"path", dir.string()}}).ok());
  // The folder is opened even though directories usually carry execute bits, so the program check
  // applies to files only.
  EXPECT_EQ(launcher->opened, (std::vector<std::string>{file_uri(document), file_uri(dir.string())}));
  // Revealing a program in the file manager runs nothing: still allowed.
  EXPECT_TRUE(call(*plugin, app, "reveal_item_in_dir", {{"path", program}}).ok());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::plugins

// Trace lines, the size rule and the command.
#include "app/support_trace.h"

#include <sys/stat.h>

#include <fstream>

#include "app/tests/app_fixture.h"

namespace qv::app {
namespace {
namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  // Reads the whole file in binary, so tabs and newlines are compared byte for byte.
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A line has five fields: milliseconds, version, boundary tag, event and detail, ended by a
// newline. A tab or newline inside a field becomes a space, so "\r\n" becomes two spaces. A
// negative time is written as 0, and non-ASCII text is kept as it is.
TEST(SupportTraceLine, FiveTabSeparatedFieldsWithBreaksSanitised) {
  struct Case {
    int64_t ms;
    std::string event, detail, line;
  } cases[] = {
      {1700000000123, "tray.quit_received", "", "1700000000123\t1.26.2\tboundary-v1\ttray.quit_received\t\n"},
      {5, "a\tb", "k=v\nx=y", "5\t1.26.2\tboundary-v1\ta b\tk=v x=y\n"},
      {5, "e", "crlf\r\nend", "5\t1.26.2\tboundary-v1\te\tcrlf  end\n"},
      {-42, "before.1970", "ünïcode ok", "0\t1.26.2\tboundary-v1\tbefore.1970\tünïcode ok\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_trace_line(c.ms, c.event, c.detail), c.line);
}

class SupportTraceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-trace-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    clock_.set_system_now(std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000999)));
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
  ManualClock clock_;
};

TEST_F(SupportTraceFile, MissingFolderIsCreatedAndLinesAppend) {
  // Both missing levels of the folder path must be created by the append.
  fs::path folder = root_ / "a" / "app.quorvane";
  auto path = append_support_trace_in(folder, clock_, "x.one", std::nullopt);
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(*path, folder / "quorvane-support-trace.log");
  ASSERT_TRUE(append_support_trace_in(folder, clock_, "x.two", "k=1").ok());
  EXPECT_EQ(read_file(*path),
            "1700000000999\t1.26.2\tboundary-v1\tx.one\t\n1700000000999\t1.26.2\tboundary-v1\tx.two\tk=1\n");
}

// The data folder and the log are this user's alone, and a link planted under
// the log's name is never written through.
TEST_F(SupportTraceFile, FolderAndLogArePrivateAndALinkIsRefused) {
  fs::path folder = root_ / "share" / "app.quorvane";
  auto path = append_support_trace_in(folder, clock_, "x.one", std::nullopt);
  ASSERT_TRUE(path.ok()) << path.error();
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(path->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ::chmod(path->c_str(), 0644);  // a log an older build left readable
  ASSERT_TRUE(append_support_trace_in(folder, clock_, "x.two", std::nullopt).ok());
  ASSERT_EQ(::stat(path->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  fs::remove(*path);
  const fs::path elsewhere = root_ / "elsewhere.txt";
  std::ofstream(elsewhere) << "keep";
  // The log name is made a link to a file outside the folder. The append must fail with the open
  // prefix and leave that file's text as it was.
  fs::create_symlink(elsewhere, *path);
  auto linked = append_support_trace_in(folder, clock_, "x.three", std::nullopt);
  ASSERT_FALSE(linked.ok());
  EXPECT_EQ(linked.error().rfind("Failed to open support trace: ", 0), 0u) << linked.error();
  EXPECT_EQ(read_file(elsewhere), "keep");
}

TEST_F(SupportTraceFile, OnlyAFileLargerThanTheLimitIsEmptiedFirst) {
  fs::path log = root_ / "quorvane-support-trace.log";
  const std::string line = "1700000000999\t1.26.2\tboundary-v1\tnext\t\n";
  // At exactly the limit the file is kept and grows by one line: the 39 bytes of the line above,
  // so its size becomes the limit plus 39. One byte more and it is emptied before the line is
  // written.
  for (uintmax_t size : {kSupportTraceLimit, kSupportTraceLimit + 1}) {
    std::ofstream(log, std::ios::binary | std::ios::trunc) << std::string(size, 'x');
    ASSERT_TRUE(append_support_trace_in(root_, clock_, "next", std::nullopt).ok());
    if (size == kSupportTraceLimit) {
      EXPECT_EQ(fs::file_size(log), size + line.size());
    } else {
      EXPECT_EQ(read_file(log), line);
    }
  }
}

TEST_F(SupportTraceFile, FailuresAreAnsweredWithTheirPrefix) {
  // Each stage reports its own prefix. An Err in place of the folder fails at resolving, a regular
  // file used as a parent fails at creating, and a directory under the log's name fails at
  // opening.
  EXPECT_EQ(append_support_trace_in(Err{std::string("no home")}, clock_, "e", std::nullopt).error(),
            "Failed to resolve support trace directory: no home");
  std::ofstream(root_ / "file") << "x";
  EXPECT_EQ(append_support_trace_in(root_ / "file" / "sub", clock_, "e", std::nullopt).error().rfind(
                "Failed to create support trace directory: ", 0),
            0u);
  fs::create_directory(root_ / "quorvane-support-trace.log");
  EXPECT_EQ(append_support_trace_in(root_, clock_, "e", std::nullopt).error().rfind("Failed to open support trace: ", 0),
            0u);
}

using WriteSupportTrace = testing::AppFixture;

TEST_F(WriteSupportTrace, CommandAnswersThePathAndTreatsNullDetailAsEmpty) {
  build();
  auto page = fake().page("main");
  // A null detail is written as an empty fifth field. The command answers the log path as a
  // string.
  auto first = page->call("write_support_trace", {{"event", "app.ui.ready"}, {"detail", nullptr}});
  ASSERT_TRUE(first.ok()) << first.value.dump();
  EXPECT_EQ(first.value.get<std::string>(), (data_dir() / "quorvane-support-trace.log").string());
  ASSERT_TRUE(page->call("write_support_trace", {{"event", "app.main.started"}, {"detail", "ui_timestamp=5"}}).ok());
  std::string text = read_file(data_dir() / "quorvane-support-trace.log");
  EXPECT_NE(text.find("\tboundary-v1\tapp.ui.ready\t\n"), std::string::npos);
  EXPECT_NE(text.find("\tboundary-v1\tapp.main.started\tui_timestamp=5\n"), std::string::npos);

  // A missing event is refused at argument decoding, even when the detail is present.
  auto bad = page->call("write_support_trace", {{"detail", 1}});
  EXPECT_EQ(bad.error_text(),
            "invalid args `event` for command `write_support_trace`: command write_support_trace missing required key event");
}

}  // namespace
}  // namespace qv::app

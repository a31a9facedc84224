// The supervisor against real child processes. This test binary is its own
// helper child: started with "--clipboard-helper" it runs the behaviour that
// QV_TEST_HELPER_MODE names (the real child with a recording clipboard, or a
// misbehaving double), so none of the doubles exists in the application.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "clipboard/copy_operation.h"
#include "clipboard/helper_args.h"
#include "clipboard/helper_child.h"
#include "clipboard/helper_spare.h"
#include "clipboard/wait_loop.h"
#include "clipboard/registry.h"
#include "image/base64.h"
#include "png_fixture.h"
#include "temp_dir.h"

namespace qv::clipboard {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The clipboard of the "real" double: the PNG goes to a file the test reads.
class FileClipboard : public ImageClipboard {
 public:
  explicit FileClipboard(std::string path) : path_(std::move(path)) {}
  // put ignores the decoded image and writes only the PNG bytes, replacing any earlier sink
  // content. It returns a default-constructed Status, and the test then compares the sink byte for
  // byte.
  Status put(image::RgbaImage, std::vector<uint8_t> png) override {
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return {};
  }

 private:
  std::string path_;
};

// write(2) on fd 1 bypasses stdio buffering, so the line reaches the supervisor even when the
// double then hangs or closes fd 1 without flushing.
void say(const std::string& text) {
  (void)!::write(1, text.data(), text.size());
}

// pause() returns only after a caught signal, so the process lives until a signal whose default
// action ends it.
[[noreturn]] void hang() {
  for (;;) ::pause();
}

// The mode comes from the environment, which each spawned copy of this binary inherits from the
// test. An unset or unknown mode prints nothing and exits 0, like "silent". Every mode except
// "real", "hang", "ignore-term", "ready-then-hang" and "ready-exit1" falls through to exit 0 after
// at most one line.
int run_double(const std::vector<std::string>& args) {
  const std::string mode = std::getenv("QV_TEST_HELPER_MODE") ? std::getenv("QV_TEST_HELPER_MODE") : "";
  // ready is the correct acknowledgement for the id in the arguments, or for Uuid() when the
  // arguments carry none.
  auto id = first_helper_values(args).operation_id.value_or(Uuid());
  const std::string ready = ack_line(id, std::nullopt);
  if (mode == "real") {
    // Both paths are set by the fixture's SetUp before any copy, so the real child writes its
    // payload to the sink and uses the scratch folder as its temporary directory.
    FileClipboard clipboard(std::getenv("QV_TEST_HELPER_SINK"));
    return run_helper_child(args, std::getenv("QV_TEST_HELPER_TEMP"), clipboard, stdout);
  }
  if (mode == "hang") hang();
  if (mode == "silent") return 0;
  if (mode == "wrong-id") say(ack_line(Uuid::random(), std::nullopt));
  // The whole line is upper-cased, then the key names and the ready value get their original case
  // back. Only the id's letters differ, and the test expects that to be rejected as a wrong id.
  if (mode == "upper-id") {
    std::string line = ready;
    for (auto& c : line) c = char(std::toupper(c));
    auto key = line.find("OPERATIONID");
    line.replace(key, 11, "operationId");
    line.replace(line.find("EVENT"), 5, "event");
    line.replace(line.find("READY"), 5, "ready");
    say(line);
  }
  if (mode == "line-16384" || mode == "line-16385") {
    const size_t total = mode == "line-16384" ? 16384 : 16385;
    // The newline is cut, the line is padded with spaces, and the newline is put back, so the line
    // is exactly `total` bytes long. For an 80-byte ready line that is 79 + (total − 80) + 1. The
    // test expects 16384 bytes to pass and 16385 to fail.
    say(ready.substr(0, ready.size() - 1) + std::string(total - ready.size(), ' ') + "\n");
  }
  // The acknowledgement without its newline is expected to count as end of stream, not as ready.
  if (mode == "no-newline") say(ready.substr(0, ready.size() - 1));
  // This acknowledges and then exits with status 1; the test expects success, so a failing exit
  // after ready does not undo the copy.
  if (mode == "ready-exit1") {
    say(ready);
    return 1;
  }
  // Termination requests are ignored, so only a stop that escalates past SIGTERM can end this
  // child.
  if (mode == "ignore-term") {
    ::signal(SIGTERM, SIG_IGN);
    hang();
  }
  // Closing stdout after ready gives the supervisor end of stream while the process keeps running,
  // so only the stop can reap it.
  if (mode == "ready-then-hang") {
    say(ready);
    ::close(1);
    hang();
  }
  return 0;
}

class HelperProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_.services.temp_dir = [this] { return std::optional(scratch_.path()); };
    use_process_defaults(ctx_.services);
    // The sink sits beside the scratch folder rather than inside it, so files_left counts only
    // payload files.
    sink_ = scratch_.path().parent_path() / (scratch_.path().filename().string() + "-sink.png");
    ::setenv("QV_TEST_HELPER_TEMP", scratch_.path().c_str(), 1);
    ::setenv("QV_TEST_HELPER_SINK", sink_.c_str(), 1);
  }
  void TearDown() override { fs::remove(sink_); }

  // The mode must be set before each copy because the child reads it from the environment it
  // inherits at spawn.
  CopyAnswer copy(const std::string& mode, const std::vector<uint8_t>& png) {
    ::setenv("QV_TEST_HELPER_MODE", mode.c_str(), 1);
    return run_clipboard_copy_blocking(ctx_, nullptr, image::base64_encode(png), false, Uuid::random());
  }

  size_t files_left() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(scratch_.path())) ++n;
    return n;
  }

  testing::ScratchDir scratch_;
  fs::path sink_;
  ClipboardContext ctx_;
  // A 2×2 RGBA image at depth 8 needs 2 × 2 × 4 = 16 samples.
  const std::vector<uint8_t> png_ = testing::make_png(2, 2, 6, 8, std::vector<uint16_t>(16, 9));
};

TEST_F(HelperProcessTest, TheRealChildHandsOverTheExactBytes) {
  auto answer = copy("real", png_);
  ASSERT_TRUE(answer.ok()) << category_name(answer.error().category);
  EXPECT_EQ(testing::read_file(sink_), std::string(png_.begin(), png_.end()));
  EXPECT_EQ(files_left(), 0u);
  EXPECT_FALSE(registry_contains_operation(ctx_, answer->operation_id));
}

TEST_F(HelperProcessTest, MisbehavingChildrenEndWithTheirCategory) {
  struct Case {
    const char* mode;
    std::optional<Category> category;
  };
  const Case cases[] = {
      {"silent", Category::UnexpectedEof},
      {"wrong-id", Category::WrongOperationId},
      {"upper-id", Category::WrongOperationId},
      {"line-16384", std::nullopt},
      {"line-16385", Category::UnexpectedEof},
      {"no-newline", Category::UnexpectedEof},
      {"ready-exit1", std::nullopt},
  };
  for (const auto& c : cases) {
    auto answer = copy(c.mode, png_);
    if (!c.category) {
      EXPECT_TRUE(answer.ok()) << c.mode << ": " << (answer.ok() ? "" : category_name(answer.error().category));
    } else {
      ASSERT_FALSE(answer.ok()) << c.mode;
      EXPECT_EQ(answer.error().category, *c.category) << c.mode;
      EXPECT_FALSE(answer.error().delivery_acknowledged) << c.mode;
    }
    // Whatever the child did, the payload is gone and the registry is free.
    EXPECT_EQ(files_left(), 0u) << c.mode;
    // The next iteration's copy depends on the registry being free again after this one.
    EXPECT_FALSE(ctx_.registry.active_operation) << c.mode;
  }
}

TEST_F(HelperProcessTest, AStopKillsEvenAChildThatIgnoresTerminationRequests) {
  for (const char* mode : {"hang", "ignore-term", "ready-then-hang"}) {
    std::optional<CopyAnswer> answer;
    std::thread copier([&] { answer = copy(mode, png_); });
    // The 300 ms lets the child start and, in ready-then-hang, acknowledge before the stop
    // arrives.
    std::this_thread::sleep_for(300ms);
    (void)reap_clipboard_helpers(ctx_);  // the exit pass stops it and waits
    copier.join();
    // The exit pass leaves the registry closed, and a closed registry refuses copies with
    // Shutdown.
    ctx_.registry.state = RegistryState::Open;  // reopened for the next case
    ASSERT_TRUE(answer);
    // Only ready-then-hang had acknowledged before the stop, so it alone ends in success.
    if (std::string(mode) == "ready-then-hang") {
      EXPECT_TRUE(answer->ok()) << mode;
    } else {
      ASSERT_FALSE(answer->ok()) << mode;
      EXPECT_EQ(answer->error().category, Category::Shutdown) << mode;
    }
    EXPECT_EQ(files_left(), 0u) << mode;
    EXPECT_TRUE(ctx_.registry.operations.empty()) << mode;
  }
}

// A spare loads ahead, takes its command line from the core and then behaves
// as the child started with it; the copy through it makes the next one ready.
TEST_F(HelperProcessTest, SparesRunTheCommandLineTheyAreHanded) {
  ::setenv("QV_TEST_HELPER_MODE", "ready-exit1", 1);
  // The spare is this test binary started with the spare flag. main reads the handed command line
  // from stdin, and the spare keeps the environment it had at start, so the mode must be set
  // before prepare().
  auto program = running_executable_path();
  ASSERT_TRUE(program);
  HelperSpare spare;
  ASSERT_TRUE(spare.prepare(*program));
  EXPECT_TRUE(spare.waiting());
  const Uuid id = Uuid::random();
  // ready-exit1 never opens the payload, so the path and identity given here are never used.
  auto child = spare.take(helper_command_line(*program, id, "unused.png", PayloadIdentity{1, 2}, false), id,
                          system_clock());
  ASSERT_TRUE(child);
  EXPECT_FALSE(spare.waiting());
  std::atomic<bool> stop{false};
  // The spare acknowledges and exits 1, so the wait sees ready and reaps it.
  auto outcome = await_helper_outcome(**child, system_clock().now(), stop, system_clock(), nullptr);
  EXPECT_TRUE(outcome.reaped);
  EXPECT_TRUE(outcome.ready_seen);
  EXPECT_FALSE(spare.take({*program}, id, system_clock())) << "a spare serves one copy";

  ::setenv("QV_TEST_HELPER_MODE", "real", 1);
  // "real" is set before the first spare starts. The spare prepared during the first copy inherits
  // it too.
  use_helper_spare(ctx_.services);
  prepare_clipboard_helper(ctx_);
  for (int i = 0; i < 2; ++i) {
    auto answer = run_clipboard_copy_blocking(ctx_, nullptr, image::base64_encode(png_), false, Uuid::random());
    ASSERT_TRUE(answer.ok()) << category_name(answer.error().category);
    EXPECT_EQ(testing::read_file(sink_), std::string(png_.begin(), png_.end()));
    EXPECT_EQ(files_left(), 0u);
    // Removing the sink makes the second iteration prove a fresh write by the next spare.
    fs::remove(sink_);
  }
}

TEST(SpareCommandLine, ReadsOnlyAWholeCommandLine) {
  struct Case {
    std::string sent;
    std::optional<std::vector<std::string>> read;
  };
  const Case cases[] = {
      {encode_spare_command_line({"quorvane", "--png", "", "x y"}), std::vector<std::string>{"quorvane", "--png", "", "x y"}},
      {"", std::nullopt},                                    // the core ended without handing one
      {"quorvane", std::nullopt},                            // cut short
      {std::string(kSpareCommandLineLimit, 'a') + '\0', std::nullopt},  // past the limit
  };
  // The writer runs on its own thread so that writing and reading overlap, and closing the write
  // end gives the reader end of file. The cases show that only the encoded form is read back,
  // including an empty argument and one with a space, and that empty, cut-short and oversized
  // input yield no value.
  for (const auto& c : cases) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
      (void)!::write(fds[1], c.sent.data(), c.sent.size());
      ::close(fds[1]);
    });
    auto read = read_spare_command_line(fds[0]);
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(read, c.read) << c.sent.substr(0, 20);
  }
}

}  // namespace
}  // namespace qv::clipboard

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  // Any argument equal to the helper flag turns this process into a helper double instead of a
  // test run.
  for (const auto& a : args)
    if (a == qv::clipboard::kHelperFlag) return qv::clipboard::run_double(args);
  // A spare has exactly one argument after the program name. If no command line arrives, it exits
  // 0 quietly.
  if (args.size() == 2 && args[1] == qv::clipboard::kSpareFlag) {
    auto handed = qv::clipboard::read_spare_command_line(0);
    return handed ? qv::clipboard::run_double(*handed) : 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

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
  Status put(image::RgbaImage, std::vector<uint8_t> png) override {
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return {};
  }

 private:
  std::string path_;
};

void say(const std::string& text) {
  (void)!::write(1, text.data(), text.size());
}

[[noreturn]] void hang() {
  for (;;) ::pause();
}

int run_double(const std::vector<std::string>& args) {
  const std::string mode = std::getenv("QV_TEST_HELPER_MODE") ? std::getenv("QV_TEST_HELPER_MODE") : "";
  auto id = first_helper_values(args).operation_id.value_or(Uuid());
  const std::string ready = ack_line(id, std::nullopt);
  if (mode == "real") {
    FileClipboard clipboard(std::getenv("QV_TEST_HELPER_SINK"));
    return run_helper_child(args, std::getenv("QV_TEST_HELPER_TEMP"), clipboard, stdout);
  }
  if (mode == "hang") hang();
  if (mode == "silent") return 0;
  if (mode == "wrong-id") say(ack_line(Uuid::random(), std::nullopt));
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
    say(ready.substr(0, ready.size() - 1) + std::string(total - ready.size(), ' ') + "\n");
  }
  if (mode == "no-newline") say(ready.substr(0, ready.size() - 1));
  if (mode == "ready-exit1") {
    say(ready);
    return 1;
  }
  if (mode == "ignore-term") {
    ::signal(SIGTERM, SIG_IGN);
    hang();
  }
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
    sink_ = scratch_.path().parent_path() / (scratch_.path().filename().string() + "-sink.png");
    ::setenv("QV_TEST_HELPER_TEMP", scratch_.path().c_str(), 1);
    ::setenv("QV_TEST_HELPER_SINK", sink_.c_str(), 1);
  }
  void TearDown() override { fs::remove(sink_); }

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
    EXPECT_FALSE(ctx_.registry.active_operation) << c.mode;
  }
}

TEST_F(HelperProcessTest, AStopKillsEvenAChildThatIgnoresTerminationRequests) {
  for (const char* mode : {"hang", "ignore-term", "ready-then-hang"}) {
    std::optional<CopyAnswer> answer;
    std::thread copier([&] { answer = copy(mode, png_); });
    std::this_thread::sleep_for(300ms);
    (void)reap_clipboard_helpers(ctx_);  // the exit pass stops it and waits
    copier.join();
    ctx_.registry.state = RegistryState::Open;  // reopened for the next case
    ASSERT_TRUE(answer);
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

}  // namespace
}  // namespace qv::clipboard

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  for (const auto& a : args)
    if (a == qv::clipboard::kHelperFlag) return qv::clipboard::run_double(args);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

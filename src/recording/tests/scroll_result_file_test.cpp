/*
 * Tests how a finished scroll capture's PNG is handed back and later removed: results below
 * kInlineResultLimit come back inline as a base64 data URL, larger ones go to a file named from
 * the process id and the system time in milliseconds. The fixture wires a manual clock, a
 * temp-folder callback and a process id into ScrollServices and keeps a ScrollCaptureInner whose
 * fields the tests set directly. Claiming moves the state from a stitch outcome to a status and a
 * recorded temp path, and cleanup deletes only files it recognises as its own and forgets only the
 * recorded path.
 */
#include "recording/scroll_result_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "recording/scroll_capture.h"
#include "recording/tests/scroll_fixture.h"

namespace qv::recording {
namespace {

namespace fs = std::filesystem;
using testing::fresh_folder;

struct ResultFiles : ::testing::Test {
  fs::path folder = fresh_folder("files");
  ManualClock clock;
  ScrollServices services;
  ScrollCaptureInner state;

  void SetUp() override {
    services.clock = &clock;
    // This millisecond count reappears as the last part of the expected file name below.
    clock.set_system_now(Clock::SystemTime(std::chrono::milliseconds(1'700'000'000'123)));
    // The callback captures this and returns the folder member as it is at call time, so a test
    // can reassign folder to redirect or break the write.
    services.temp_dir = [this]() -> Result<fs::path> { return folder; };
    services.process_id = 77;
  }
  // A test that reassigns folder must restore it before it ends, or the original folder is not
  // removed.
  void TearDown() override { fs::remove_all(folder); }
  // The contents are only three bytes; cleanup decides by path alone.
  fs::path touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "png";
    return p;
  }
};

TEST_F(ResultFiles, BelowTheLimitInlineFromItAFilePrivateToUs) {
  // One byte under the limit stays inline; all-zero bytes encode as the run of A characters.
  auto inline_reply = hand_over_png(services, std::vector<uint8_t>(kInlineResultLimit - 1, 0));
  ASSERT_TRUE(inline_reply.ok());
  EXPECT_TRUE(inline_reply->text.starts_with("data:image/png;base64,AAAA"));
  EXPECT_FALSE(inline_reply->file);

  // Exactly at the limit a file is written, with the size and name checked below.
  auto file_reply = hand_over_png(services, std::vector<uint8_t>(kInlineResultLimit, 7));
  ASSERT_TRUE(file_reply.ok());
  const fs::path expected = folder / "quorvane-scroll-capture-77-1700000000123.png";
  EXPECT_EQ(file_reply->text, "file_path:" + expected.string());
  EXPECT_EQ(file_reply->file, expected.string());
  EXPECT_EQ(fs::file_size(expected), kInlineResultLimit);
  struct stat info {};
  ASSERT_EQ(::stat(expected.c_str(), &info), 0);
  // Only the owner may read or write the result file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ResultFiles, AFailedWriteKeepsTheResultForTheNextClaim) {
  // The state is set up as a finished but unclaimed stitch, with status still stitching.
  state.stitch_outcome = std::vector<uint8_t>(kInlineResultLimit, 1);
  state.result_claimed = false;
  state.status = ScrollCaptureStatus::stitching(90);
  const fs::path good = folder;
  // A subfolder that was never created makes the write fail.
  folder = folder / "missing";
  auto failed = claim_stitch_result(services, state);
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().starts_with("Failed to write scroll capture temp file: ")) << failed.error();
  // After a failed write the outcome and the unclaimed flag are left as they were, so a later
  // claim can retry.
  EXPECT_TRUE(state.stitch_outcome.has_value());
  EXPECT_FALSE(state.result_claimed);

  folder = good;
  auto claimed = claim_stitch_result(services, state);
  ASSERT_TRUE(claimed.ok()) << claimed.error();
  EXPECT_TRUE(claimed->starts_with("file_path:"));
  // The recorded temp path is the reply without its ten-character file_path: prefix.
  EXPECT_EQ(state.temp_path, claimed->substr(10));
  EXPECT_EQ(state.status, ScrollCaptureStatus::done());
  EXPECT_EQ(claim_stitch_result(services, state).error(), "Scroll stitch result was already claimed");
  state.result_claimed = false;
  // Clearing the flag alone is not enough: the successful claim left no outcome behind.
  EXPECT_EQ(claim_stitch_result(services, state).error(), "Scroll stitch result is not ready");
  state.pending_start = PendingStart::Stitch;
  // A pending stitch is reported before the missing outcome.
  EXPECT_EQ(claim_stitch_result(services, state).error(), "Scroll stitch worker is still active");
  state.pending_start = PendingStart::None;
  // An error outcome is returned as its text, moves the status to error and still counts as
  // claimed.
  state.stitch_outcome = Err_text("No valid frames after decoding");
  EXPECT_EQ(claim_stitch_result(services, state).error(), "No valid frames after decoding");
  EXPECT_EQ(state.status, ScrollCaptureStatus::error("No valid frames after decoding"));
  EXPECT_TRUE(state.result_claimed);
}

TEST_F(ResultFiles, CleanupDeletesOnlyOurFilesInTheFolder) {
  const std::string refused = "Refusing to delete unmanaged scroll capture temp file";
  // The sibling's path starts with the folder's path as a string, so only a real directory
  // comparison rejects it.
  const fs::path sibling = folder.string() + "-other";
  struct Case {
    std::string path;
    bool deleted;
  };
  auto ours = [&](const std::string& name) { return touch(folder / name).string(); };
  const Case cases[] = {
      {ours("quorvane-scroll-capture-1-2.png"), true},
      {"file_path:" + ours("quorvane-scroll-capture-3-4.png"), true},
      {ours("quorvane-scroll-capture-5.jpg"), false},
      {ours("scroll-capture-6.png"), false},
      {touch(folder / "sub" / "quorvane-scroll-capture-7.png").string(), false},
      {touch(sibling / "quorvane-scroll-capture-8.png").string(), false},
      {(folder / ".." / "x" / "quorvane-scroll-capture-1.png").string(), false},
      {"quorvane-scroll-capture-9.png", false},
      {"file://" + ours("quorvane-scroll-capture-10.png"), false},
  };
  for (const auto& c : cases) {
    auto r = cleanup_scroll_capture_result(services, state, c.path);
    // The file_path: prefix is stripped to check the file on disk.
    std::string bare = c.path.starts_with("file_path:") ? c.path.substr(10) : c.path;
    if (c.deleted) {
      EXPECT_TRUE(r.ok()) << c.path;
      EXPECT_FALSE(fs::exists(bare)) << c.path;
    } else {
      EXPECT_EQ(r.error(), refused) << c.path;
    }
  }
  // Refused paths must also leave their files in place.
  EXPECT_TRUE(fs::exists(folder / "quorvane-scroll-capture-5.jpg"));
  EXPECT_TRUE(fs::exists(sibling / "quorvane-scroll-capture-8.png"));
  fs::remove_all(sibling);
}

TEST_F(ResultFiles, CleanupForgetsOnlyTheRecordedPathAndAGoneFileIsNoError) {
  auto recorded = touch(folder / "quorvane-scroll-capture-1-1.png").string();
  auto other = touch(folder / "quorvane-scroll-capture-2-2.png").string();
  state.temp_path = recorded;
  // Deleting a file that is not the recorded one leaves temp_path unchanged.
  ASSERT_TRUE(cleanup_scroll_capture_result(services, state, other).ok());
  EXPECT_EQ(state.temp_path, recorded);
  ASSERT_TRUE(cleanup_scroll_capture_result(services, state, recorded).ok());
  EXPECT_FALSE(state.temp_path);
  EXPECT_FALSE(fs::exists(recorded));
  // Cleaning a file that is already gone still succeeds.
  EXPECT_TRUE(cleanup_scroll_capture_result(services, state, recorded).ok());
  // A link in our name is removed itself; what it points to stays.
  auto target = touch(folder / "sub" / "keep.png");
  auto link = folder / "quorvane-scroll-capture-3-3.png";
  fs::create_symlink(target, link);
  ASSERT_TRUE(cleanup_scroll_capture_result(services, state, link.string()).ok());
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(target));
}

TEST_F(ResultFiles, StopForCleanupOnAnIdleStateDeletesALeftoverFile) {
  auto leftover = touch(folder / "quorvane-scroll-capture-1-9.png");
  state.temp_path = leftover.string();
  state.request_id = Uuid::random();
  auto registry = capture::CaptureWorkerRegistry::create({false});
  // On an idle state the call returns true and removes the recorded leftover file.
  EXPECT_TRUE(stop_scroll_capture_for_cleanup(state, *registry));
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_FALSE(state.temp_path);
  EXPECT_TRUE(state.request_id.has_value());  // the continuation stays
  state.pending_start = PendingStart::Stitch;
  // With a stitch still pending the call returns false.
  EXPECT_FALSE(stop_scroll_capture_for_cleanup(state, *registry));
}

}  // namespace
}  // namespace qv::recording

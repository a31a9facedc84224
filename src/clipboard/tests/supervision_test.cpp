/*
 * Tests supervision without real processes. FakeChild replays scripted poll results and
 * ManualClock supplies time, so timeouts and progress become exact numbers. WaitLoop cases drive
 * await_helper_outcome directly. RegistryTest routes the spawn service to fake children scripted
 * by next_polls_ and next_dies_. It then runs whole copies to check admission, busy refusal, the
 * exit pass, restart with drain, progress and tracing. The last test checks the category table for
 * names and retry rules.
 */
#include <gtest/gtest.h>

#include "clipboard/copy_operation.h"
#include "clipboard/registry.h"
#include "clipboard/wait_loop.h"
#include "fake_child.h"
#include "image/base64.h"
#include "png_fixture.h"
#include "temp_dir.h"

namespace qv::clipboard {
namespace {

using namespace std::chrono_literals;
using testing::FakeChild;
using testing::FakeChildScript;
using K = PollResult::Kind;

PollResult ready() { return {K::Ready}; }
PollResult exited() { return {K::Exited}; }

// An empty polls list keeps the child silent. The defaults expect a reaped child and no progress
// announcement.
struct WaitCase {
  const char* what;
  std::vector<PollResult> polls;
  bool dies_when_killed = true;
  bool stop = false;
  std::optional<Category> category;
  bool reaped = true;
  bool announced = false;
};

TEST(WaitLoop, OutcomesOfEveryWayOut) {
  const WaitCase cases[] = {
      {"ready then exit", {ready(), exited()}, true, false, std::nullopt},
      {"exit without ready", {exited()}, true, false, Category::UnexpectedEof},
      {"reported failure", {{K::Failed, Category::PermissionDenied}}, true, false, Category::PermissionDenied},
      {"query error", {{K::QueryError}}, true, false, Category::NativeFailure},
      {"silent for 30 s", {}, true, false, Category::TimedOut, true, true},
      {"ready, then still running at 30 s", {ready()}, true, false, std::nullopt, true, true},
      {"stop before anything", {}, true, true, Category::Shutdown},
      {"cannot be killed", {}, false, false, Category::ReapFailed, false, true},
      {"ready, cannot be killed", {ready()}, false, false, Category::ReapFailed, false, true},
      {"stopped, cannot be killed", {}, false, true, Category::Shutdown, false},
  };
  // The "30 s" cases time out, announce progress once at about 15 s and end with a duration of at
  // least 30 s. A child that was ready before the timeout still counts as success. A child that
  // cannot be killed turns any unstopped end into ReapFailed with reaped false.
  for (const auto& c : cases) {
    ManualClock clock;
    auto script = std::make_shared<FakeChildScript>();
    script->polls.assign(c.polls.begin(), c.polls.end());
    script->dies_when_killed = c.dies_when_killed;
    FakeChild child(script);
    std::atomic<bool> stop{c.stop};
    std::vector<Clock::Duration> announcements;
    auto out = await_helper_outcome(child, clock.now(), stop, clock,
                                    [&](Clock::Duration elapsed) { announcements.push_back(elapsed); });
    EXPECT_EQ(out.category, c.category) << c.what;
    EXPECT_EQ(out.reaped, c.reaped) << c.what;
    ASSERT_EQ(announcements.size(), c.announced ? 1u : 0u) << c.what;
    if (c.announced) {
      // The window of less than 100 ms matches a loop that advances in 100 ms steps, as the next
      // test confirms.
      EXPECT_GE(announcements[0], 15s) << c.what;
      EXPECT_LT(announcements[0], 15s + 100ms) << c.what;
      EXPECT_GE(out.duration, 30s) << c.what;
    }
  }
}

// The stop arrives during the fifth poll and is acted on right after it. At 100 ms per step, the
// duration is 5 × 100 ms = 500 ms, and the child is killed exactly once.
TEST(WaitLoop, StopDuringTheWaitEndsAtTheNextStep) {
  ManualClock clock;
  std::atomic<bool> stop{false};
  // A child that stays silent; the stop arrives while the fifth poll runs.
  class StoppingChild : public FakeChild {
   public:
    StoppingChild(std::shared_ptr<FakeChildScript> s, std::atomic<bool>& stop) : FakeChild(std::move(s)), stop_(stop) {}
    PollResult poll() override {
      if (++polls == 5) stop_ = true;
      return FakeChild::poll();
    }
    int polls = 0;

   private:
    std::atomic<bool>& stop_;
  };
  auto script = std::make_shared<FakeChildScript>();
  StoppingChild child(script, stop);
  const auto start = clock.now();
  auto out = await_helper_outcome(child, start, stop, clock, nullptr);
  EXPECT_EQ(out.category, Category::Shutdown);
  EXPECT_TRUE(out.reaped);
  EXPECT_EQ(out.duration, 500ms);
  EXPECT_EQ(script->kills.load(), 1);
}

// The registry with scripted children and a private temporary folder.
class RegistryTest : public ::testing::Test {
 protected:
  // Each spawn copies the current next_polls_ and next_dies_ into a fresh script, so a test sets
  // them before the copy whose child they describe. scripts_ keeps the scripts so a child already
  // running can later be made killable.
  void SetUp() override {
    ctx_.services.clock = &clock_;
    ctx_.services.temp_dir = [this] { return std::optional(scratch_.path()); };
    ctx_.services.trace = [this](std::string_view event, const std::string& detail) {
      traces_.push_back(std::string(event) + " " + detail);
    };
    ctx_.services.spawn = [this](const HelperLaunch& launch) -> Result<HelperChildPtr, Category> {
      launches_.push_back(launch);
      auto script = std::make_shared<FakeChildScript>();
      script->polls.assign(next_polls_.begin(), next_polls_.end());
      script->dies_when_killed = next_dies_;
      scripts_.push_back(script);
      ++spawned_;
      return HelperChildPtr(std::make_unique<FakeChild>(script));
    };
  }

  std::string png_base64() {
    auto png = testing::make_png(1, 1, 6, 8, {1, 2, 3, 4});
    return image::base64_encode(png);
  }

  // `owner` reaches the launch as require_acknowledged_owner, as the checks on launches_ show.
  CopyAnswer copy(const Uuid& id, bool owner = false) {
    return run_clipboard_copy_blocking(ctx_, [this](const Json& p) { progress_.push_back(p); }, png_base64(), owner,
                                       id);
  }

  size_t payload_files() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(scratch_.path())) ++n;
    return n;
  }

  testing::ScratchDir scratch_;
  ManualClock clock_;
  ClipboardContext ctx_;
  std::vector<std::string> traces_;
  std::vector<HelperLaunch> launches_;
  std::vector<Json> progress_;
  std::vector<std::shared_ptr<FakeChildScript>> scripts_;
  // By default each child reports ready and then exits, which makes the copy succeed.
  std::vector<PollResult> next_polls_{{K::Ready}, {K::Exited}};
  bool next_dies_ = true;
  // spawned_ is atomic because the exit-pass test polls it from the main thread while the copy
  // spawns on another.
  std::atomic<int> spawned_{0};
};

TEST_F(RegistryTest, ASuccessfulCopyIsRetiredAndTraced) {
  const Uuid id = Uuid::random();
  auto answer = copy(id);
  ASSERT_TRUE(answer.ok());
  // The fake child becomes ready and exits within one 100 ms step of the manual clock, which gives
  // durationMs 100.
  EXPECT_EQ(answer->to_json().dump(), R"({"operationId":")" + id.str() + R"(","phase":"ready","durationMs":100})");
  EXPECT_EQ(payload_files(), 0u);  // the fake child does not delete it: retirement does
  EXPECT_FALSE(registry_contains_operation(ctx_, id));
  ASSERT_EQ(traces_.size(), 2u);
  EXPECT_EQ(traces_[0], "clipboard.helper.started phase=starting duration_ms=0 operation_id=" + id.str());
  EXPECT_EQ(traces_[1], "clipboard.helper.finished phase=ready duration_ms=100 operation_id=" + id.str());
  EXPECT_FALSE(launches_[0].require_acknowledged_owner);
  // Cleanup returns true for an operation that has already been retired.
  EXPECT_TRUE(cleanup_owned_clipboard_operations_task(ctx_, id));
}

TEST_F(RegistryTest, PayloadRefusalsNeverReachAFileOrAChild) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::string good = png_base64();
  // Each malformed form must fail decoding or the header check before any file or child exists.
  // The 40 bytes of 7 decode as base64 but carry no PNG signature.
  const Case cases[] = {
      {"line break", good.substr(0, 8) + "\n" + good.substr(8)},
      {"missing padding", good.substr(0, good.size() - 1)},
      {"data URL", "data:image/png;base64," + good},
      {"not a PNG", image::base64_encode(std::vector<uint8_t>(40, 7))},
      {"over the length limit", std::string(kMaxBase64Length + 1, 'A')},
  };
  for (const auto& c : cases) {
    // Clearing the traces makes traces_.back() the failure trace of this case alone.
    traces_.clear();
    auto answer = run_clipboard_copy_blocking(ctx_, nullptr, c.text, false, Uuid::random());
    ASSERT_FALSE(answer.ok()) << c.what;
    EXPECT_EQ(answer.error().category, Category::InvalidPayload) << c.what;
    EXPECT_NE(traces_.back().find("phase=failed"), std::string::npos) << c.what;
    EXPECT_NE(traces_.back().find("category=invalidPayload"), std::string::npos) << c.what;
  }
  EXPECT_TRUE(launches_.empty());
  EXPECT_EQ(payload_files(), 0u);
}

TEST_F(RegistryTest, AnUnreapableChildKeepsTheRegistryBusyUntilAPassReapsIt) {
  next_polls_ = {{K::Ready}};
  next_dies_ = false;
  const Uuid id = Uuid::random();
  auto answer = copy(id, true);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().category, Category::ReapFailed);
  // Delivery was acknowledged because the child reported ready, and that makes the error not
  // retryable even though a child was left behind.
  EXPECT_TRUE(answer.error().delivery_acknowledged);
  EXPECT_FALSE(answer.error().retryable);
  EXPECT_NE(traces_.back().find("phase=unreaped"), std::string::npos);
  EXPECT_TRUE(launches_[0].require_acknowledged_owner);

  // While the unreaped child stays registered, a new copy is refused as busy and carries no
  // operation id.
  auto second = copy(Uuid::random());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().to_json().dump(),
            R"({"category":"busy","operationId":null,"retryable":false,"deliveryAcknowledged":false})");
  EXPECT_FALSE(cleanup_owned_clipboard_operations_task(ctx_, id));
  // The payload file stays on disk for as long as its child is alive.
  EXPECT_EQ(payload_files(), 1u);

  // A drain cannot settle it: the registry opens again and the restart is refused.
  auto generation = begin_restart(ctx_);
  ASSERT_TRUE(generation.ok());
  EXPECT_FALSE(drain_clipboard_operations_task(ctx_, *generation));
  EXPECT_EQ(ctx_.registry.state, RegistryState::Open);

  // Once the script lets the child die, a cleanup pass reaps it, deletes the payload and frees the
  // registry for the next copy.
  scripts_[0]->dies_when_killed = true;
  EXPECT_TRUE(cleanup_owned_clipboard_operations_task(ctx_, id));
  EXPECT_EQ(payload_files(), 0u);
  next_polls_ = {{K::Ready}, {K::Exited}};
  next_dies_ = true;
  EXPECT_TRUE(copy(Uuid::random()).ok());
}

TEST_F(RegistryTest, ExitPassClosesForGoodAndWaitsForUnreapableChildren) {
  next_polls_ = {};
  next_dies_ = false;
  // The copy thread needs a clock that really advances, or its wait would never see time pass
  // while the main thread runs the exit pass.
  ctx_.services.clock = &system_clock();  // the running copy needs real waiting
  std::thread running([&] { (void)copy(Uuid::random()); });
  while (spawned_.load() == 0) std::this_thread::sleep_for(1ms);
  // The copy sees the stop flag, cannot reap, and leaves its child behind.
  EXPECT_FALSE(reap_clipboard_helpers(ctx_));
  running.join();
  EXPECT_EQ(ctx_.registry.state, RegistryState::Closed);
  auto refused = copy(Uuid::random());
  EXPECT_EQ(refused.error().category, Category::Shutdown);
  EXPECT_FALSE(refused.error().operation_id);
  EXPECT_FALSE(begin_restart(ctx_).ok());
  scripts_[0]->dies_when_killed = true;
  // A later pass that can kill the child reports success and removes the payload that was left
  // behind.
  EXPECT_TRUE(reap_clipboard_helpers(ctx_));
  EXPECT_EQ(payload_files(), 0u);
}

TEST_F(RegistryTest, RestartDrainsThenPostsTheRestartOnce) {
  auto generation = begin_restart(ctx_);
  ASSERT_TRUE(generation.ok());
  // After begin_restart, new copies and a second restart are both refused as Shutdown.
  EXPECT_EQ(copy(Uuid::random()).error().category, Category::Shutdown);
  EXPECT_EQ(begin_restart(ctx_).error().category, Category::Shutdown);
  ASSERT_TRUE(drain_clipboard_operations_task(ctx_, *generation));
  int posts = 0;
  // finish_restart runs the posted callback once, and the registry stays in Restarting rather than
  // reopening.
  EXPECT_TRUE(finish_restart(ctx_, *generation, [&] { ++posts; }).ok());
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(ctx_.registry.state, RegistryState::Restarting);
  // An exit pass during a restart leaves the state at Restarting instead of Closed.
  EXPECT_TRUE(reap_clipboard_helpers(ctx_));
  EXPECT_EQ(ctx_.registry.state, RegistryState::Restarting);
  EXPECT_FALSE(begin_restart(ctx_).ok());
}

TEST_F(RegistryTest, StopBeforeTheChildStartsEndsAsShutdownWithoutAChild) {
  const Uuid id = Uuid::random();
  auto op = admit_operation(ctx_, id);
  ASSERT_TRUE(op.ok());
  // stop_operation returns true only for an admitted id and false for an unknown one.
  EXPECT_TRUE(stop_operation(ctx_, id));
  EXPECT_FALSE(stop_operation(ctx_, Uuid::random()));
  auto answer = run_clipboard_helper_operation(ctx_, *op, png_base64(), false, nullptr);
  EXPECT_EQ(answer.error().category, Category::Shutdown);
  // The stop came before any child started, so the Shutdown error stays retryable.
  EXPECT_TRUE(answer.error().retryable);
  EXPECT_NE(traces_.back().find("phase=shutdown"), std::string::npos);
  EXPECT_TRUE(launches_.empty());
  EXPECT_EQ(payload_files(), 0u);
}

TEST_F(RegistryTest, ProgressIsAnnouncedOnceWithTheOperationId) {
  // With no polls the child stays silent until the 30 s timeout. Progress is announced once on the
  // way, at 15 s or later.
  next_polls_ = {};  // silent until killed at 30 s
  const Uuid id = Uuid::random();
  auto answer = copy(id);
  EXPECT_EQ(answer.error().category, Category::TimedOut);
  ASSERT_EQ(progress_.size(), 1u);
  EXPECT_EQ(progress_[0]["operationId"], id.str());
  EXPECT_EQ(progress_[0]["phase"], "stillWorking");
  EXPECT_GE(progress_[0]["elapsedMs"].get<uint64_t>(), 15000u);
  std::string progress_trace;
  for (const auto& t : traces_)
    if (t.rfind("clipboard.helper.progress", 0) == 0) progress_trace = t;
  // The prefix "duration_ms=15" matches any duration from 15000 to 15999 ms, and a progress trace
  // carries no category.
  EXPECT_NE(progress_trace.find("phase=stillWorking duration_ms=15"), std::string::npos);
  EXPECT_EQ(progress_trace.find("category="), std::string::npos);
}

TEST(OperationErrors, RetryableFollowsTheTableUntilDeliveryWasAcknowledged) {
  size_t retryable = 0;
  // The loop assumes categories run contiguously from 0 to Internal. Each must round-trip through
  // its name, and exactly five of them are retryable.
  for (int c = 0; c <= int(Category::Internal); ++c) {
    auto cat = Category(c);
    EXPECT_EQ(category_from_name(category_name(cat)), cat);
    retryable += category_retryable(cat);
  }
  EXPECT_EQ(retryable, 5u);
  // Names are matched exactly, so "TimedOut" is not accepted for the camel-case name.
  EXPECT_FALSE(category_from_name("TimedOut"));
  auto e = ClipboardOperationError::make(Category::TimedOut, Uuid());
  EXPECT_TRUE(e.retryable);
  EXPECT_FALSE(e.delivery_acknowledged);
  // acknowledged() marks delivery and clears retryable in the same step, so a retryable category
  // stops being retryable once delivery was acknowledged.
  e.acknowledged();
  EXPECT_FALSE(e.retryable);
  EXPECT_TRUE(e.delivery_acknowledged);
}

}  // namespace
}  // namespace qv::clipboard

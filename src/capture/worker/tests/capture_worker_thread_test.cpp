/*
 * Tests for the capture worker thread, which runs a capture body behind a start gate and stores
 * how it ended. Each test follows one order of calls: spawn the worker, then release the gate,
 * request a stop or abandon the gate, then poll `is_finished`, then read `join_outcome` or take
 * the value from the result slot. The cases cover each way a body can end: success, failure with
 * or without text, any kind of throw, and a stop before or after the gate opens. They also cover
 * the thread's name and what a late release or stop does.
 */
#include "capture/worker/capture_worker_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace qv::capture {
namespace {

using Content = Result<std::string, std::string>;

// Real time bound for the thread to end; never a deadline of the code under test.
template <class T>
void await_end(CaptureWorkerThread<T>& worker) {
  // Polls up to 20000 times at 250 microseconds, which is about five seconds in all, before the
  // assertion treats the thread as stuck.
  for (int i = 0; i < 20000 && !worker.is_finished(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(250));
  ASSERT_TRUE(worker.is_finished());
}

template <class F>
CaptureWorkerJoinOutcome run_to_end(F body) {
  // Uses `EXPECT` rather than `ASSERT` because gtest's fatal assertions return from the function,
  // and this helper has to return a value.
  auto worker = spawn_capture_worker_thread<std::string>(std::move(body));
  EXPECT_TRUE(worker.ok());
  EXPECT_TRUE((*worker)->release_start_gate().ok());
  await_end(**worker);
  return *(*worker)->join_outcome();
}

TEST(CaptureWorkerThread, WrapperTurnsEveryBodyEndIntoOneStoredOutcome) {
  struct Case {
    const char* name;
    std::function<Content(const CaptureWorkerStopFlag&)> body;
    std::optional<std::string> message;
    bool completed;
  };
  // Puts the three-byte euro sign at bytes 1022 to 1024, across the 1024-byte limit, so the stored
  // message is cut back to the 1022 'x' bytes.
  const std::string long_failure = std::string(1022, 'x') + "\xE2\x82\xAC" + std::string(1975, 'y');
  // An empty error text becomes the generic failed text. Any thrown value, standard or not,
  // becomes the panicked text. Only a success marks the outcome completed.
  const Case cases[] = {
      {"success", [](auto&) { return Content(std::string("png")); }, std::nullopt, true},
      {"failure text", [](auto&) { return Content(Err_text("Failed to capture")); }, "Failed to capture", false},
      {"failure without text", [](auto&) { return Content(Err_text("")); }, "capture worker failed", false},
      {"exception", [](auto&) -> Content { throw std::runtime_error("boom"); }, "capture worker panicked", false},
      {"non-standard throw", [](auto&) -> Content { throw 7; }, "capture worker panicked", false},
      {"long failure", [&](auto&) { return Content(Err_text(long_failure)); }, std::string(1022, 'x'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = run_to_end(c.body);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.completed, c.completed);
  }
}

TEST(CaptureWorkerThread, StopBeforeTheGateSkipsTheBody) {
  std::atomic<bool> ran{false};
  auto worker = spawn_capture_worker_thread<std::string>([&](auto&) {
    ran = true;
    return Content(std::string("png"));
  });
  ASSERT_TRUE(worker.ok());
  // As the next line shows, requesting the stop has already opened the gate. The thread wakes,
  // sees the stop and stores the stopped-before-start error instead of running the body.
  ASSERT_TRUE((*worker)->request_stop().ok());
  EXPECT_TRUE((*worker)->release_start_gate().ok());  // already released: nothing to do
  await_end(**worker);
  auto outcome = (*worker)->join_outcome();
  EXPECT_EQ(outcome->message, "capture worker stopped before start");
  EXPECT_FALSE(ran);
  // The same error also goes into the result slot, so a caller can read it from there as well as
  // from the outcome.
  auto taken = take_worker_result((*worker)->result_slot());
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->error(), "capture worker stopped before start");
  EXPECT_FALSE(take_worker_result((*worker)->result_slot()).has_value());  // taking empties the slot
}

TEST(CaptureWorkerThread, AbandonedGateEndsTheThreadWithoutAResult) {
  std::atomic<bool> ran{false};
  auto worker = spawn_capture_worker_thread<std::string>([&](auto&) {
    ran = true;
    return Content(std::string("png"));
  });
  ASSERT_TRUE(worker.ok());
  (*worker)->abandon_start_gate();
  await_end(**worker);
  auto outcome = (*worker)->join_outcome();
  // With no result stored, the outcome falls back to the exited-without-result text.
  EXPECT_EQ(outcome->message, "capture worker exited without a result");
  EXPECT_FALSE(outcome->completed);
  EXPECT_FALSE(ran);
  // The gate's sending end went with the abandonment: a late release has
  // nothing to send, succeeds, and above all never starts the body.
  EXPECT_TRUE((*worker)->release_start_gate().ok());
  // A late stop, like the late release before it, succeeds without ever running the body.
  EXPECT_TRUE((*worker)->request_stop().ok());
  EXPECT_FALSE(ran);
  EXPECT_FALSE(take_worker_result((*worker)->result_slot()).has_value());
}

TEST(CaptureWorkerThread, ReleasingAGateWhoseWorkerIsGoneIsRuntimePoisoned) {
  auto [sender, receiver] = make_start_gate();
  { auto gone = std::move(receiver); }
  // Once the receiving end is destroyed, `send` reports failure.
  EXPECT_FALSE(sender.send());
}

TEST(CaptureWorkerThread, ThreadCarriesTheWorkerNameCutToFifteenBytes) {
  std::string kernel_name, full_name;
  run_to_end([&](auto&) {
    char buffer[32] = {};
    // Linux keeps thread names to 16 bytes including the terminator, so the name the kernel
    // reports is 15 characters. `current_thread_name` keeps the full name.
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    kernel_name = buffer;
    full_name = current_thread_name();
    return Content(std::string());
  });
  EXPECT_EQ(kernel_name, "quorvane-captur");
  EXPECT_EQ(full_name, "quorvane-capture-worker");
}

TEST(CaptureWorkerThread, BodySeesALateStopThroughItsFlag) {
  std::atomic<bool> started{false};
  auto worker = spawn_capture_worker_thread<std::string>([&](const CaptureWorkerStopFlag& stop) {
    started = true;
    while (!stop.requested()) std::this_thread::yield();
    return Content(std::string("stopped cleanly"));
  });
  ASSERT_TRUE(worker.ok());
  ASSERT_TRUE((*worker)->release_start_gate().ok());
  while (!started) std::this_thread::yield();
  ASSERT_TRUE((*worker)->request_stop().ok());
  await_end(**worker);
  // A body that returns normally after a stop still counts as completed.
  EXPECT_TRUE((*worker)->join_outcome()->completed);
  EXPECT_EQ(take_worker_result((*worker)->result_slot())->value(), "stopped cleanly");
}

}  // namespace
}  // namespace qv::capture

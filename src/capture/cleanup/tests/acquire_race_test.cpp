// Acquisitions racing from many threads: one session is made, and every other
// caller is told about that same session.
#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include "capture/cleanup/acquire.h"
#include "capture/cleanup/tests/cleanup_fixture.h"

namespace qv::capture {
namespace {

using Status = AcquireOutcome::Status;

// Pairs the cleanup fixture with gtest, so each test gets a fresh app and coordinator.
struct AcquireRace : testing::CleanupFixture, ::testing::Test {};

TEST_F(AcquireRace, RacingAcquisitionsMakeOneSessionAndAgreeOnIt) {
  constexpr int kThreads = 16, kRounds = 30;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::optional<CaptureResult<AcquireOutcome>>> results(kThreads);
    std::vector<CaptureAction> actions(kThreads);
    // The latch holds all 16 threads until the last one arrives, so their acquisitions overlap as
    // closely as possible.
    std::latch go(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      actions[i] = i % 2 ? CaptureAction::Screen : CaptureAction::Region;
      threads.emplace_back([&, i] {
        go.arrive_and_wait();
        results[i].emplace(acquire_capture(app, *coordinator, Uuid::random(), actions[i]));
      });
    }
    for (auto& t : threads) t.join();

    // This is read after every thread has joined, so it is the session the race settled on.
    const auto session = (*coordinator->lock())->session;
    ASSERT_TRUE(session);
    int acquired = 0;
    for (int i = 0; i < kThreads; ++i) {
      ASSERT_TRUE(results[i]->ok()) << results[i]->error().text();
      const AcquireOutcome& outcome = results[i]->value();
      EXPECT_EQ(outcome.lease.session_id, session->session_id);
      if (outcome.status == Status::Acquired) {
        ++acquired;
        EXPECT_EQ(actions[i], session->action);
      } else {
        // A loser with the winner's action is told ExistingSession, and one with the other action
        // gets CaptureBusy, e.g. Screen after a Region win.
        EXPECT_EQ(outcome.status, actions[i] == session->action ? Status::ExistingSession : Status::CaptureBusy);
      }
    }
    // Exactly one thread per round acquires; the session is then reset so each of the 30 rounds
    // races from empty.
    EXPECT_EQ(acquired, 1) << "round " << round;
    (*coordinator->lock())->session.reset();
  }
}

}  // namespace
}  // namespace qv::capture

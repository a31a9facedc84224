/*
 * Tests CaptureCoordinator through transition_capture, capture_status, continuation_lease and
 * capture_session_view, seeding state directly with CoordinatorFixture. Covers the full
 * phase-transition table for every action, the order in which checks reject a call, the status
 * lease, quick-markup view authorisation, and that a poisoned lock keeps failing every later call.
 */
#include "capture/session/capture_coordinator.h"

#include <gtest/gtest.h>

#include "capture/session/tests/session_fixture.h"

namespace qv::capture {
namespace {

using testing::CoordinatorFixture;
using E = CaptureCoordinatorError;
using P = CapturePhase;
using A = CaptureAction;

TEST(TransitionTable, OnlyTheListedPairsMoveAndOnlyScreenGifScrollReselect) {
  const P phases[] = {P::Delayed, P::Capturing, P::Selecting, P::Annotating, P::Finalizing, P::PendingIndeterminate,
                      P::Cancelled};
  // Casts the integers 0 to 9 to CaptureAction, which assumes the enumeration has ten consecutive
  // values starting at zero.
  for (int a = 0; a < 10; ++a) {
    auto action = static_cast<A>(a);
    // Only these three actions may return from Selecting to Capturing.
    bool reselect = action == A::Screen || action == A::Gif || action == A::Scroll;
    for (P from : phases)
      for (P next : phases) {
        // Everything else must be refused, including self-transitions and any move out of
        // Annotating, Finalizing, PendingIndeterminate or Cancelled. That gives 7×7 pairs for each
        // of 10 actions, or 490 cases.
        bool expected = (from == P::Delayed && next == P::Capturing) ||
                        (from == P::Capturing && next == P::Selecting) ||
                        (from == P::Selecting && next == P::Capturing && reselect);
        // A fresh fixture per case stops a successful transition from leaking into the next pair.
        CoordinatorFixture f;
        auto c = f.start(action, from);
        auto r = transition_capture(*f.coordinator, c.request_id, next);
        SCOPED_TRACE(std::string(text_name(action)) + " " + std::string(text_name(from)) + "->" +
                     std::string(text_name(next)));
        ASSERT_EQ(r.ok(), expected);
        if (expected) {
          EXPECT_EQ(r->phase, next);
          EXPECT_EQ(f.session().phase, next);
        } else {
          // A refusal must leave the stored phase untouched.
          EXPECT_EQ(r.error(), E::invalid_transition(from, next));
          EXPECT_EQ(f.session().phase, from);
        }
      }
  }
}

TEST(TransitionTable, RequestIdAndRecordedTerminalComeFirst) {
  CoordinatorFixture f;
  auto other = Uuid::random();
  // With no session at all, any request id is reported as stale.
  EXPECT_EQ(transition_capture(*f.coordinator, other, P::Capturing).error(), E::stale_request(other));
  auto c = f.start(A::Region, P::Delayed);
  EXPECT_EQ(transition_capture(*f.coordinator, other, P::Capturing).error(), E::stale_request(other));
  // A cleanup reservation carrying a CancelTerminal records a terminal. Even the otherwise valid
  // Delayed→Capturing move is then refused with conflicting_terminal rather than applied.
  f.edit([](CaptureSession& s) { s.reservation = CleanupReservation{{}, CancelTerminal{s.request_id}, 0}; });
  EXPECT_EQ(transition_capture(*f.coordinator, c.request_id, P::Capturing).error(), E::conflicting_terminal());
}

TEST(Coordinator, StatusAnswersNullOrTheCurrentLeaseEvenDuringCleanup) {
  CoordinatorFixture f;
  // capture_status succeeds with an empty optional when no session exists.
  EXPECT_FALSE(capture_status(*f.coordinator)->has_value());
  auto c = f.start(A::Gif, P::Capturing);
  // A Cancelled session with a reservation still reports its lease, including the active window
  // label.
  f.edit([](CaptureSession& s) {
    s.active_window_label = "recording-toolbar";
    s.reservation = CleanupReservation{{}, CancelTerminal{s.request_id}, 0};
    s.phase = P::Cancelled;
  });
  auto lease = capture_status(*f.coordinator);
  ASSERT_TRUE(lease->has_value());
  EXPECT_EQ(to_json(**lease)["phase"], "cancelled");
  EXPECT_EQ((*lease)->request_id, c.request_id);
  EXPECT_EQ((*lease)->active_window_label, "recording-toolbar");
}

TEST(Coordinator, ContinuationChecksInOrder) {
  CoordinatorFixture f;
  auto c = f.start(A::Region, P::Selecting);
  auto check = [&](CaptureContinuation probe) { return continuation_lease(*f.coordinator, probe); };
  auto other = Uuid::random();
  // continuation_lease reports errors as text. Checks run as request id, then session id, then
  // action. The second probe is wrong on both session and action, yet only the stale session is
  // reported.
  EXPECT_EQ(check({other, c.session_id, A::Region}).error(), E::stale_request(other).text());
  EXPECT_EQ(check({c.request_id, other, A::Ocr}).error(), E::stale_session(other).text());
  // The session's action is reported, not the continuation's.
  EXPECT_EQ(check({c.request_id, c.session_id, A::Ocr}).error(), "InvalidAction { action: Region }");
  EXPECT_TRUE(check(c).ok());
  // A recorded terminal is rejected even when all three fields of the continuation match.
  f.edit([](CaptureSession& s) { s.reservation = CleanupReservation{{}, CancelTerminal{s.request_id}, 0}; });
  EXPECT_EQ(check(c).error(), "ConflictingTerminal");
}

TEST(Coordinator, SessionViewOnlyForTheQuickMarkupWindowAfterPromotion) {
  CoordinatorFixture f;
  auto c = f.start(A::Markup, P::Selecting);
  // A Markup session without quick-markup state answers session_not_ready, whatever the caller
  // window.
  for (const char* caller : {"region-overlay-0", "main"})
    EXPECT_EQ(capture_session_view(*f.coordinator, c.session_id, caller).error(), E::session_not_ready(c.session_id));
  // Replaces the session with a promoted one owned by region-overlay-1.
  c = f.start_markup("region-overlay-1");
  // The error names the owning window first and the caller second.
  EXPECT_EQ(capture_session_view(*f.coordinator, c.session_id, "region-overlay-0").error(),
            E::unauthorized_window("region-overlay-1", "region-overlay-0"));
  auto stale = Uuid::random();
  EXPECT_EQ(capture_session_view(*f.coordinator, stale, "region-overlay-1").error(), E::stale_session(stale));
  auto view = capture_session_view(*f.coordinator, c.session_id, "region-overlay-1");
  ASSERT_TRUE(view.ok());
  // The crop that start_markup seeded comes back in the reply.
  EXPECT_EQ(Json::parse(shell::join_byte_arrays(session_view_reply(*view)))["crop"], Json::parse(R"({"x":1,"y":2,"width":10,"height":5})"));
  EXPECT_EQ(view->png, (std::vector<uint8_t>{137, 80, 78, 71}));
  EXPECT_EQ(view->active_window_label, "region-overlay-1");
}

TEST(Coordinator, APoisonedLockFailsEveryOperationForGood) {
  CoordinatorFixture f;
  auto c = f.start(A::Screen, P::Delayed);
  // After poisoning, every operation returns lock_poisoned. The repeated capture_status shows that
  // poisoning does not clear.
  f.coordinator->poison_for_test();
  EXPECT_EQ(capture_status(*f.coordinator).error(), E::lock_poisoned());
  EXPECT_EQ(transition_capture(*f.coordinator, c.request_id, P::Capturing).error(), E::lock_poisoned());
  EXPECT_EQ(continuation_lease(*f.coordinator, c).error(), R"(Internal { message: "capture coordinator lock poisoned" })");
  EXPECT_EQ(capture_status(*f.coordinator).error(), E::lock_poisoned());
}

}  // namespace
}  // namespace qv::capture

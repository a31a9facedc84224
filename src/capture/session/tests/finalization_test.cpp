/*
 * Exercises the quick-markup finalization calls begin_finalize, install_finalized_png and
 * recover_finalize on a promoted markup session owned by region-overlay-0. The fixture's wrappers
 * pass the owning window and session id, so tests vary only the operation id, kind and bytes.
 * Covers the begin, install and recover cycle, refusals while no finalization runs, window and
 * session authorisation, and the freeze caused by a recorded terminal.
 */
#include "capture/session/finalization.h"

#include <gtest/gtest.h>

#include "capture/session/tests/session_fixture.h"

namespace qv::capture {
namespace {

using testing::CoordinatorFixture;
using E = CaptureCoordinatorError;
using K = MarkupCompletionKind;

// c is initialised from f, so f must stay declared first. Members initialise in declaration order.
struct Finalization : ::testing::Test {
  CoordinatorFixture f;
  CaptureContinuation c = f.start_markup("region-overlay-0");
  Uuid op = Uuid::random();
  std::vector<uint8_t> png{1, 2, 3};
  const std::string win = "region-overlay-0";

  // The kind defaults to Copy when a test does not care.
  CaptureResult<bool> begin(const Uuid& id, K kind = K::Copy) {
    return begin_finalize(*f.coordinator, win, c.session_id, id, kind);
  }
  CaptureResult<bool> install(const Uuid& id, const std::vector<uint8_t>& bytes) {
    return install_finalized_png(*f.coordinator, win, c.session_id, id, bytes);
  }
  CaptureResult<bool> recover(const Uuid& id) { return recover_finalize(*f.coordinator, win, c.session_id, id); }
};

TEST_F(Finalization, BeginInstallRecoverAndBeginAgain) {
  // Begin moves the session from Annotating to Finalizing.
  ASSERT_TRUE(begin(op, K::Save).ok());
  EXPECT_EQ(f.session().phase, CapturePhase::Finalizing);
  // Any second begin, with the same or a new id, reports the running operation's id.
  EXPECT_EQ(begin(op).error(), E::finalization_in_progress(op));
  EXPECT_EQ(begin(Uuid::random()).error(), E::finalization_in_progress(op));
  // The kind plays no part in the install; the same bytes twice are harmless.
  ASSERT_TRUE(install(op, png).ok());
  ASSERT_TRUE(install(op, png).ok());
  // A repeated install of the same operation is accepted only with identical bytes.
  EXPECT_EQ(install(op, {9}).error(), E::finalized_png_already_installed(op));
  auto other = Uuid::random();
  EXPECT_EQ(install(other, png).error(), E::finalization_operation_mismatch(op, other));
  EXPECT_EQ(recover(other).error(), E::finalization_operation_mismatch(op, other));
  // Recovery returns to Annotating and drops the operation's installed PNG, which is what lets
  // begin(op) succeed again.
  ASSERT_TRUE(recover(op).ok());
  EXPECT_EQ(f.session().phase, CapturePhase::Annotating);
  EXPECT_TRUE(f.session().quick_markup->finalized_pngs.empty());
  EXPECT_TRUE(begin(op).ok()) << "the recovery removed that operation's PNG";
}

TEST_F(Finalization, RefusalsBeforeAFinalizationRuns) {
  // Empty bytes are refused before checking whether a finalization is running.
  EXPECT_EQ(install(op, {}).error(), E::empty_finalized_png());
  EXPECT_EQ(install(op, png).error(), E::finalization_not_active(c.session_id));
  EXPECT_EQ(recover(op).error(), E::finalization_not_active(c.session_id));
  // A PNG already stored under op blocks a begin with that same operation id.
  f.edit([&](CaptureSession& s) { s.quick_markup->finalized_pngs[op] = png; });
  EXPECT_EQ(begin(op).error(), E::finalized_png_already_installed(op));
  // Neither PendingIndeterminate nor Cancelled can start a finalization.
  f.edit([](CaptureSession& s) { s.phase = CapturePhase::PendingIndeterminate; });
  EXPECT_EQ(begin(Uuid::random()).error(), E::finalization_not_active(c.session_id));
  f.edit([](CaptureSession& s) { s.phase = CapturePhase::Cancelled; });
  EXPECT_EQ(begin(Uuid::random()).error(), E::finalization_not_active(c.session_id));
}

TEST_F(Finalization, OnlyTheQuickMarkupWindowOfThisSession) {
  const char* other_window = "region-overlay-3";
  EXPECT_EQ(begin_finalize(*f.coordinator, other_window, c.session_id, op, K::Copy).error(),
            E::unauthorized_window(win, other_window));
  EXPECT_EQ(install_finalized_png(*f.coordinator, "main", c.session_id, op, {}).error(),
            E::unauthorized_window(win, "main"));
  auto earlier = Uuid::random();
  EXPECT_EQ(recover_finalize(*f.coordinator, win, earlier, op).error(), E::stale_session(earlier));
}

TEST_F(Finalization, ARecordedTerminalFreezesTheFinalization) {
  ASSERT_TRUE(begin(op).ok());
  ASSERT_TRUE(install(op, png).ok());
  f.edit([&](CaptureSession& s) {
    s.reservation = CleanupReservation{{}, MarkupCompletionTerminal{s.session_id, op, K::Copy}, 0};
  });
  // With a terminal recorded, recover reports not active while install and begin report
  // conflicting_terminal, and the phase stays Finalizing.
  EXPECT_EQ(recover(op).error(), E::finalization_not_active(c.session_id));
  EXPECT_EQ(install(op, png).error(), E::conflicting_terminal());
  EXPECT_EQ(begin(op).error(), E::conflicting_terminal());
  EXPECT_EQ(f.session().phase, CapturePhase::Finalizing);
}

}  // namespace
}  // namespace qv::capture

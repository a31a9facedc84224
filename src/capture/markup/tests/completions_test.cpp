// The quick-markup completions against the coordinator, the real clipboard
// transfer with scripted helper children, and the capture clean-up.
#include <gtest/gtest.h>

#include "capture/cleanup/tests/cleanup_fixture.h"
#include "capture/cleanup/window_destroyed.h"
#include "capture/markup/completions.h"
#include "capture/session/finalization.h"
#include "clipboard/tests/fake_child.h"
#include "clipboard/tests/png_fixture.h"
#include "clipboard/tests/temp_dir.h"

namespace qv::capture {
namespace {

using testing::CleanupFixture;
using K = clipboard::PollResult::Kind;
using Fail = QuickMarkupFinalizeError;
using P = CapturePhase;

// Serves as the quick-markup window and default caller; region-overlay-0 plays a foreign window.
constexpr const char* kWindow = "region-overlay-1";

struct Completions : CleanupFixture, ::testing::Test {
  Completions() {
    // The clipboard's timeouts run on their own ManualClock, apart from the fixture clock.
    clip.services.clock = &clip_clock;
    clip.services.temp_dir = [this] { return std::optional(scratch.path()); };
    // Each launch builds a FakeChild from next_polls and next_dies as they stand at that moment,
    // so a test sets them before copy; spawned counts the launches.
    clip.services.spawn = [this](const clipboard::HelperLaunch& launch)
        -> Result<clipboard::HelperChildPtr, clipboard::Category> {
      EXPECT_TRUE(launch.require_acknowledged_owner);
      auto script = std::make_shared<clipboard::testing::FakeChildScript>();
      script->polls.assign(next_polls.begin(), next_polls.end());
      script->dies_when_killed = next_dies;
      ++spawned;
      return clipboard::HelperChildPtr(std::make_unique<clipboard::testing::FakeChild>(script));
    };
    // Logs each payload cleanup's operation id and reports success; the mutex guards the log
    // because cleanup runs off the main thread.
    ctx->payloads = [this](const Uuid& op) {
      std::lock_guard l(trace_mutex);
      payload_cleanups.push_back(op);
      return true;
    };
  }

  // A promoted session with its finalization begun and its PNG installed.
  Uuid finalizing(MarkupCompletionKind kind = MarkupCompletionKind::Copy) {
    // Opens the window only when it is absent, since a case loop calls this again while the
    // previous case's window may still be open.
    c = start_markup(kWindow);
    if (!exists(kWindow)) open(kWindow);
    Uuid op = Uuid::random();
    EXPECT_TRUE(begin_finalize(*coordinator, kWindow, c.session_id, op, kind).ok());
    // The PNG must be installed before a copy can claim it; both calls are made as kWindow.
    EXPECT_TRUE(install_finalized_png(*coordinator, kWindow, c.session_id, op, png).ok());
    return op;
  }

  CompletionResult copy(const Uuid& op, const std::string& caller = kWindow) {
    return off_main([&] {
      return complete_quick_markup_copy(app, *coordinator, clip, [this](const Json& p) { progress.push_back(p); },
                                        caller, c.session_id, op);
    });
  }
  CompletionResult save(const Uuid& op, const std::string& caller = kWindow) {
    return off_main([&] { return complete_quick_markup_save(app, *coordinator, caller, c.session_id, op); });
  }
  CompletionResult cancel(const std::string& caller = kWindow) {
    return off_main([&] { return cancel_quick_markup_session(app, *coordinator, caller, c.session_id); });
  }

  // Arguments follow the struct's order: category, operation id, retryable, session locked.
  static Fail fail(const char* category, std::optional<Uuid> op, bool retryable, bool locked) {
    return {category, op, retryable, locked};
  }

  clipboard::testing::ScratchDir scratch;
  ManualClock clip_clock;
  clipboard::ClipboardContext clip;
  // The default child reports Ready and then exits, which is the path of a normal delivery.
  std::vector<clipboard::PollResult> next_polls{{K::Ready}, {K::Exited}};
  bool next_dies = true;
  std::atomic<int> spawned{0};
  std::vector<Json> progress;
  std::vector<Uuid> payload_cleanups;
  std::vector<uint8_t> png = clipboard::testing::make_png(2, 2, 6, 8, std::vector<uint16_t>(16, 9));
  CaptureContinuation c;
};

TEST_F(Completions, ACopyDeliversTracesAndReleasesTheSession) {
  Uuid op = finalizing();
  auto r = copy(op);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->is_released());
  EXPECT_FALSE(has_session());
  EXPECT_FALSE(exists(kWindow));
  EXPECT_EQ(payload_cleanups, std::vector<Uuid>{op});
  auto events = trace_events();
  const std::string detail = "kind=copy operation_id=" + op.str();
  ASSERT_GE(events.size(), 4u);
  // Both quick-markup trace lines come before the cleanup's own started line, which carries the
  // copy origin. A later copy of the same op fails in the claim with nothing locked.
  EXPECT_EQ(trace_log()[0], std::make_pair(std::string("quick-markup.finalization.started"), detail));
  EXPECT_EQ(trace_log()[1], std::make_pair(std::string("quick-markup.finalization.delivery_finished"), detail));
  EXPECT_EQ(events[2], "capture.cleanup.started");
  EXPECT_NE(trace_log()[2].second.find("origin=quick-markup-copy"), std::string::npos);
  // Once released, a second copy finds nothing to finish.
  EXPECT_EQ(copy(op).error(), fail("session", op, false, false));
}

TEST_F(Completions, CopyRefusalsBeforeTheDeliveryLeaveTheSessionAsItWas) {
  struct Case {
    const char* what;
    std::function<void(Uuid&)> arrange;
    std::string caller = kWindow;
  };
  const Case cases[] = {
      {"another window", [](Uuid&) {}, "region-overlay-0"},
      {"a save finalization", [&](Uuid& op) { op = finalizing(MarkupCompletionKind::Save); }},
      {"another operation", [](Uuid& op) { op = Uuid::random(); }},
      {"a delivery already running",
       [&](Uuid&) { edit([](CaptureSession& s) { s.quick_markup->finalization->delivery_in_progress = true; }); }},
      {"no PNG installed", [&](Uuid&) { edit([](CaptureSession& s) { s.quick_markup->finalized_pngs.clear(); }); }},
      {"annotating", [&](Uuid& op) { ASSERT_TRUE(recover_finalize(*coordinator, kWindow, c.session_id, op).ok()); }},
  };
  // Every case fails inside the claim, before anything changes. Each answers session with
  // session_locked false, keeps phase and finalization as they were, and spawns no child.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Uuid op = finalizing();
    // arrange may replace op, either with a foreign id or with a fresh save finalization.
    k.arrange(op);
    auto before = session();
    auto r = copy(op, k.caller);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), fail("session", op, false, false));
    EXPECT_EQ(session().phase, before.phase);
    EXPECT_EQ(session().quick_markup->finalization.has_value(), before.quick_markup->finalization.has_value());
    EXPECT_EQ(spawned.load(), 0);
  }
}

TEST_F(Completions, ClipboardFailuresRollBackOnlyWhenTheyMay) {
  // A silent child times out after 30 s: rolled back, the page may retry.
  next_polls = {};
  // With no polls scripted, the child stays silent until the clipboard timeout. A timedOut failure
  // is rolled back, so the phase returns to Annotating and both the finalization and its PNG are
  // dropped.
  Uuid op = finalizing();
  auto r = copy(op);
  EXPECT_EQ(r.error(), fail("timedOut", op, true, false));
  EXPECT_EQ(session().phase, P::Annotating);
  EXPECT_FALSE(session().quick_markup->finalization);
  EXPECT_FALSE(session().quick_markup->finalized_pngs.count(op));
  EXPECT_EQ(progress.size(), 1u);  // the 15-second notice
  // The failure returns before delivery_finished is traced.
  EXPECT_EQ(trace_events(), std::vector<std::string>{"quick-markup.finalization.started"});

  // A new attempt with a new id succeeds.
  next_polls = {{K::Ready}, {K::Exited}};
  Uuid retry = Uuid::random();
  // The rollback removed the finalization, so a new one must be begun and its PNG installed.
  ASSERT_TRUE(begin_finalize(*coordinator, kWindow, c.session_id, retry, MarkupCompletionKind::Copy).ok());
  ASSERT_TRUE(install_finalized_png(*coordinator, kWindow, c.session_id, retry, png).ok());
  EXPECT_TRUE(copy(retry).ok());
  EXPECT_FALSE(has_session());
}

TEST_F(Completions, AnUnreapedChildLocksTheSessionUntilACancelEndsIt) {
  // A silent child that also survives the kill gives reapFailed. It is not rolled back, so the
  // finalization is kept with delivery_ended set and the session answers locked.
  next_polls = {};
  next_dies = false;
  Uuid op = finalizing();
  EXPECT_EQ(copy(op).error(), fail("reapFailed", op, false, true));
  ASSERT_TRUE(session().quick_markup->finalization);
  EXPECT_TRUE(session().quick_markup->finalization->delivery_ended);
  EXPECT_EQ(session().phase, P::Finalizing);
  // No second delivery, no save of it.
  EXPECT_EQ(copy(op).error(), fail("session", op, false, false));
  // The save reaches commit_markup_completion, which refuses the Copy finalization, so its error
  // reports the session locked.
  EXPECT_EQ(save(op).error(), fail("session", op, false, true));
  // Only the first copy started a child.
  EXPECT_EQ(spawned.load(), 1);
  // The cancel drops the finalization and takes the copy's payload along.
  auto r = cancel();
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(has_session());
  EXPECT_EQ(payload_cleanups, std::vector<Uuid>{op});
}

TEST_F(Completions, TheWindowsDestructionEndsASessionWhoseDeliveryWasGivenUp) {
  next_polls = {};
  next_dies = false;
  Uuid op = finalizing();
  ASSERT_FALSE(copy(op).ok());
  // As in decide, a finalization whose delivery ended leads straight to the cancel, whose cleanup
  // removes the copy's payload.
  off_main([&] { cleanup_after_window_destroyed(app, kWindow); return 0; });
  EXPECT_FALSE(has_session());
  EXPECT_EQ(payload_cleanups, std::vector<Uuid>{op});
}

// A child that reports Ready and is then never reaped still counts: the copy commits and releases
// instead of rolling back.
TEST_F(Completions, ADeliveryTheChildAcknowledgedCountsAsDone) {
  next_polls = {{K::Ready}};  // on the clipboard, then cannot be reaped
  next_dies = false;
  Uuid op = finalizing();
  auto r = copy(op);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(has_session());
  auto events = trace_events();
  EXPECT_EQ(events[0], "quick-markup.finalization.started");
  EXPECT_EQ(events[1], "quick-markup.finalization.delivery_finished");
}

TEST_F(Completions, SaveRecordsTheEndAndItsCleanUpIsRetriedUntilReleased) {
  Uuid op = finalizing(MarkupCompletionKind::Save);
  // Every save failure goes through commit_and_finish, so it reports session_locked true, even for
  // the wrong caller.
  EXPECT_EQ(save(op, "region-overlay-0").error(), fail("session", op, false, true));
  EXPECT_EQ(save(Uuid::random()).error().category, "session");
  // A copy is refused in the claim because the finalization's kind is Save.
  EXPECT_EQ(copy(op).error(), fail("session", op, false, false));
  EXPECT_TRUE(session().quick_markup->finalization.has_value());

  // The window will not go: the end is recorded, the clean-up left to the retry.
  fake().window(kWindow)->refuse_destroy("BadWindow");
  EXPECT_EQ(save(op).error(), fail("session", op, false, true));
  ASSERT_TRUE(session().reservation.has_value());
  EXPECT_TRUE(std::holds_alternative<MarkupCompletionTerminal>(session().reservation->terminal));
  // The same save again is accepted; a copy of it is not.
  EXPECT_EQ(save(op).error(), fail("session", op, false, true));
  EXPECT_EQ(copy(op).error(), fail("session", op, false, false));

  // An empty message lets the window close again.
  fake().window(kWindow)->refuse_destroy("");
  auto again = save(op);
  // The background retry may already be running or done, so this save may fail, but only with the
  // locked session error.
  if (!again.ok()) {
    EXPECT_EQ(again.error(), fail("session", op, false, true));
  }
  // The main thread is pumped until the retry or the save has released the session.
  EXPECT_TRUE(fake().pump_until([&] { return !has_session(); }));
  EXPECT_FALSE(exists(kWindow));
  // Only the two copy attempts wrote a quick-markup trace line.
  auto events = trace_events();
  // started is traced before the claim, so both refused copies count while no save adds a line.
  EXPECT_EQ(std::count(events.begin(), events.end(), "quick-markup.finalization.started"), 2);
}

TEST_F(Completions, CancelIsRefusedToOtherWindowsAndWhileAFinalizationRuns) {
  Uuid op = finalizing();
  // Both cancels fail: the first comes from a foreign window, the second is refused while the
  // finalization is still running.
  EXPECT_EQ(cancel("region-overlay-0").error(), fail("session", std::nullopt, false, true));
  EXPECT_EQ(cancel().error(), fail("session", std::nullopt, false, true));
  ASSERT_TRUE(recover_finalize(*coordinator, kWindow, c.session_id, op).ok());
  auto r = cancel();
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(has_session());
  EXPECT_FALSE(exists(kWindow));
  // No delivery happened, so the cleanup had no payload to remove.
  EXPECT_TRUE(payload_cleanups.empty());
  // No copy ran, so the first trace line is the cleanup's and carries the cancel origin.
  EXPECT_NE(trace_log()[0].second.find("origin=quick-markup-cancel"), std::string::npos);
}

TEST(FinalizeError, KeysInOrder) {
  Uuid op = Uuid::random();
  // The dump keeps the keys in category, operationId, retryable, sessionLocked order.
  EXPECT_EQ(QuickMarkupFinalizeError::session(op, true).to_json().dump(),
            R"({"category":"session","operationId":")" + op.str() + R"(","retryable":false,"sessionLocked":true})");
  // A missing operation id is dumped as null.
  EXPECT_EQ(QuickMarkupFinalizeError::session(std::nullopt, false).to_json().dump(),
            R"({"category":"session","operationId":null,"retryable":false,"sessionLocked":false})");
}

}  // namespace
}  // namespace qv::capture

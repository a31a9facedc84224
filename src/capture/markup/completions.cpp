/*
 * Carries out the quick-markup copy, save and cancel against the coordinator. A copy claims its
 * delivery under the lock, which marks delivery_in_progress and copies out the PNG, then drops the
 * lock for the blocking clipboard transfer. A failed transfer either rolls the finalization back
 * or marks its delivery ended. A delivered copy and a save commit their terminal through
 * commit_and_finish, and a cancel reserves its own plan. All three then call finish, which runs
 * the cleanup once with the lock released and, on failure, schedules the background retry.
 */
#include "capture/markup/completions.h"

#include "capture/cleanup/cancel_and_acknowledge.h"
#include "capture/cleanup/cleanup_context.h"
#include "capture/cleanup/cleanup_runs.h"
#include "capture/markup/markup_completion.h"
#include "capture/session/finalization.h"
#include "image/base64.h"

namespace qv::capture {
namespace {

using E = CaptureCoordinatorError;
using K = clipboard::Category;
using Fail = QuickMarkupFinalizeError;

// Answers released when the single run succeeds; otherwise the terminal is already recorded, so
// the error reports the session locked while the retry carries on.
CompletionResult finish(const shell::AppPtr& app, CaptureCoordinator& coordinator, const CleanupPlan& plan,
                        const std::string& origin, std::optional<Uuid> operation_id) {
  const CleanupPlan kept = plan;
  auto released = run_capture_cleanup(app, coordinator, plan, origin);
  if (released.ok()) return ReleaseOutcome::released();
  schedule_cleanup_retry(app, kept, origin);
  return Err{Fail::session(operation_id, true)};
}

// The copy's checks before the delivery; on success the delivery is claimed
// and the PNG handed out.
CaptureResult<std::vector<uint8_t>> claim_delivery(CoordinatorState& st, const std::string& caller,
                                                   const Uuid& session_id, const Uuid& operation_id) {
  if (auto ok = authorize_session_window(st, session_id, caller); !ok.ok()) return Err{ok.error()};
  auto found = session_by_id(st, session_id);
  if (!found.ok()) return Err{found.error()};
  CaptureSession& s = **found;
  // A reservation means a terminal is already recorded; unlike the commit, PendingIndeterminate is
  // accepted besides Finalizing.
  if (s.reservation || (s.phase != CapturePhase::Finalizing && s.phase != CapturePhase::PendingIndeterminate))
    return Err{E::finalization_not_active(session_id)};
  if (!s.quick_markup) return Err{E::session_not_ready(session_id)};
  auto& fin = s.quick_markup->finalization;
  if (!fin) return Err{E::finalization_not_active(session_id)};
  if (fin->operation_id != operation_id) return Err{E::finalization_operation_mismatch(fin->operation_id, operation_id)};
  if (fin->kind == MarkupCompletionKind::Save)
    return Err{E::finalization_kind_mismatch(MarkupCompletionKind::Save, MarkupCompletionKind::Copy)};
  if (fin->delivery_in_progress) return Err{E::finalization_in_progress(operation_id)};
  auto png = s.quick_markup->finalized_pngs.find(operation_id);
  if (png == s.quick_markup->finalized_pngs.end()) return Err{E::finalized_png_not_ready(operation_id)};
  // This is set before the lock is dropped, so a second copy is refused as in progress. The
  // window-destroyed handler also waits for the delivery rather than cancelling.
  fin->delivery_in_progress = true;
  // The bytes are copied out, since the transfer runs after the lock is released.
  return png->second;
}

bool roll_back(CaptureCoordinator& coordinator, const Uuid& session_id, const Uuid& operation_id) {
  auto locked = coordinator.lock();
  if (!locked.ok()) return false;
  auto& s = (*locked)->session;
  // Answers false when the session is gone, replaced by another id, or has no quick-markup state;
  // give_up_delivery then runs instead.
  if (!s || s->session_id != session_id || !s->quick_markup) return false;
  return recover_finalization(*s, operation_id).ok();
}

void give_up_delivery(CaptureCoordinator& coordinator, const std::string& caller, const Uuid& session_id,
                      const Uuid& operation_id) {
  auto locked = coordinator.lock();
  // Leaves the finalization in place but flagged, so a cancel or the window's destruction can
  // still end the session.
  if (locked.ok()) mark_delivery_ended(**locked, session_id, operation_id, caller);
}

// Commits the completion and runs its clean-up; a refused commit gives the
// finalization up, so a cancel can still end the session.
CompletionResult commit_and_finish(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                   const std::string& caller, const Uuid& session_id, const Uuid& operation_id,
                                   MarkupCompletionKind kind, const char* origin) {
  CleanupPlan plan;
  {
    auto locked = coordinator.lock();
    if (!locked.ok()) return Err{Fail::session(operation_id, true)};
    auto committed = commit_markup_completion(**locked, session_id, operation_id, kind, caller);
    if (!committed.ok()) {
      // mark_delivery_ended does nothing once a reservation exists, so a commit refused because of
      // an earlier recorded terminal leaves that terminal untouched.
      mark_delivery_ended(**locked, session_id, operation_id, caller);
      return Err{Fail::session(operation_id, true)};
    }
    plan = std::move(committed).value();
  }
  return finish(app, coordinator, plan, origin, operation_id);
}

}  // namespace

CompletionResult complete_quick_markup_copy(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                            clipboard::ClipboardContext& clip,
                                            const clipboard::ProgressEmitter& emit, const std::string& caller,
                                            const Uuid& session_id, const Uuid& operation_id) {
  auto ctx = cleanup_context(*app);
  const std::string detail = "kind=copy operation_id=" + operation_id.str();
  trace(*ctx, "quick-markup.finalization.started", detail);

  std::vector<uint8_t> png;
  {
    auto locked = coordinator.lock();
    // Before the claim nothing has changed, so every failure here reports session_locked false.
    if (!locked.ok()) return Err{Fail::session(operation_id, false)};
    auto claimed = claim_delivery(**locked, caller, session_id, operation_id);
    if (!claimed.ok()) return Err{Fail::session(operation_id, false)};
    png = std::move(claimed).value();
  }

  auto copied = clipboard::run_clipboard_copy_blocking(clip, emit, image::base64_encode(png), true, operation_id);
  // A failure the helper still acknowledged as delivered is treated as success and goes on to the
  // commit.
  if (!copied.ok() && !copied.error().delivery_acknowledged) {
    const auto& failure = copied.error();
    bool rolled_back = false;
    // ReapFailed and Internal failures skip the rollback. The finalization stays with
    // delivery_ended set, and the session remains locked until a cancel or the window's
    // destruction.
    if (failure.category != K::ReapFailed && failure.category != K::Internal)
      rolled_back = roll_back(coordinator, session_id, operation_id);
    if (!rolled_back) give_up_delivery(coordinator, caller, session_id, operation_id);
    return Err{Fail::clipboard(failure, rolled_back)};
  }
  trace(*ctx, "quick-markup.finalization.delivery_finished", detail);
  return commit_and_finish(app, coordinator, caller, session_id, operation_id, MarkupCompletionKind::Copy,
                           kCopyOrigin);
}

CompletionResult complete_quick_markup_save(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                            const std::string& caller, const Uuid& session_id,
                                            const Uuid& operation_id) {
  // There is no transfer: a save commits directly, and the commit refuses unless the active
  // finalization's kind is Save.
  return commit_and_finish(app, coordinator, caller, session_id, operation_id, MarkupCompletionKind::Save,
                           kSaveOrigin);
}

CompletionResult cancel_quick_markup_session(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                             const std::string& caller, const Uuid& session_id) {
  CleanupPlan plan;
  {
    auto locked = coordinator.lock();
    if (!locked.ok()) return Err{Fail::session(std::nullopt, true)};
    if (!authorize_session_window(**locked, session_id, caller).ok()) return Err{Fail::session(std::nullopt, true)};
    // The cancel is reserved for the current session's request id, once authorize_session_window
    // has accepted the caller for this session id.
    auto reserved = reserve_quick_markup_cancel(**locked, (*locked)->session->request_id);
    if (!reserved.ok()) return Err{Fail::session(std::nullopt, true)};
    plan = std::move(reserved).value();
  }
  // A cancel names no operation, so its error carries a null operationId.
  return finish(app, coordinator, plan, kCancelOrigin, std::nullopt);
}

}  // namespace qv::capture

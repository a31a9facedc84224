/*
 * Drives a quick-markup session through finalization. Begin claims an operation and moves the
 * session from Annotating to Finalizing. Install stores the rendered PNG under that operation id.
 * Recover drops the claim and its PNG and returns the session to Annotating. Each public entry
 * locks the coordinator, checks the caller window against the session through
 * authorize_session_window, and then runs its body on the locked session.
 */
#include "capture/session/finalization.h"

namespace qv::capture {
namespace {

using E = CaptureCoordinatorError;
using P = CapturePhase;

// A failed lock returns the lock's error, and a failed authorization returns its own error. The
// lock object stays alive until body returns, so the check and the update run under the same lock.
template <class Body>
CaptureResult<bool> authorized(CaptureCoordinator& coordinator, const std::string& caller_label,
                               const Uuid& session_id, Body&& body) {
  auto locked = coordinator.lock();
  if (!locked.ok()) return Err{std::move(locked).error()};
  auto ok = authorize_session_window(**locked, session_id, caller_label);
  if (!ok.ok()) return ok;
  return body(*(*locked)->session);
}

}  // namespace

CaptureResult<bool> begin_finalize_session(CaptureSession& s, const Uuid& operation_id, MarkupCompletionKind kind) {
  // A reserved session refuses any new claim. In Finalizing or PendingIndeterminate, an existing
  // claim is reported by its operation id.
  if (s.reservation) return Err{E::conflicting_terminal()};
  auto& qm = *s.quick_markup;
  if (s.phase == P::Finalizing || s.phase == P::PendingIndeterminate) {
    if (qm.finalization) return Err{E::finalization_in_progress(qm.finalization->operation_id)};
    return Err{E::finalization_not_active(s.session_id)};
  }
  // Only Annotating may start a claim; any other phase answers FinalizationNotActive.
  if (s.phase != P::Annotating) return Err{E::finalization_not_active(s.session_id)};
  // An operation id that already has an installed PNG cannot be claimed again; recover must erase
  // that PNG first.
  if (qm.finalized_pngs.count(operation_id)) return Err{E::finalized_png_already_installed(operation_id)};
  qm.finalization = MarkupFinalization{kind, operation_id, false};
  s.phase = P::Finalizing;
  return true;
}

CaptureResult<bool> install_finalized_png_body(CaptureSession& s, const Uuid& operation_id,
                                               const std::vector<uint8_t>& png) {
  // Empty bytes are rejected before any session state is checked.
  if (png.empty()) return Err{E::empty_finalized_png()};
  if (s.reservation) return Err{E::conflicting_terminal()};
  auto& qm = *s.quick_markup;
  // Install is accepted in PendingIndeterminate as well as in Finalizing, but only while a claim
  // exists.
  if ((s.phase != P::Finalizing && s.phase != P::PendingIndeterminate) || !qm.finalization)
    return Err{E::finalization_not_active(s.session_id)};
  if (qm.finalization->operation_id != operation_id)
    return Err{E::finalization_operation_mismatch(qm.finalization->operation_id, operation_id)};
  // Installing the same bytes again for the same operation succeeds without any change. Installing
  // different bytes for that operation is refused.
  auto it = qm.finalized_pngs.find(operation_id);
  if (it == qm.finalized_pngs.end()) {
    qm.finalized_pngs.emplace(operation_id, png);
    return true;
  }
  if (it->second == png) return true;
  return Err{E::finalized_png_already_installed(operation_id)};
}

CaptureResult<bool> recover_finalization(CaptureSession& s, const Uuid& operation_id) {
  auto& qm = *s.quick_markup;
  // A reserved session, or one without a claim, has nothing to roll back.
  if (s.reservation || !qm.finalization) return Err{E::finalization_not_active(s.session_id)};
  if (qm.finalization->operation_id != operation_id)
    return Err{E::finalization_operation_mismatch(qm.finalization->operation_id, operation_id)};
  // Clearing both the claim and its PNG lets the same operation id be begun again later.
  qm.finalization.reset();
  qm.finalized_pngs.erase(operation_id);
  s.phase = P::Annotating;
  return true;
}

CaptureResult<bool> begin_finalize(CaptureCoordinator& coordinator, const std::string& caller_label,
                                   const Uuid& session_id, const Uuid& operation_id, MarkupCompletionKind kind) {
  return authorized(coordinator, caller_label, session_id,
                    [&](CaptureSession& s) { return begin_finalize_session(s, operation_id, kind); });
}

CaptureResult<bool> install_finalized_png(CaptureCoordinator& coordinator, const std::string& caller_label,
                                          const Uuid& session_id, const Uuid& operation_id,
                                          const std::vector<uint8_t>& png) {
  return authorized(coordinator, caller_label, session_id,
                    [&](CaptureSession& s) { return install_finalized_png_body(s, operation_id, png); });
}

CaptureResult<bool> recover_finalize(CaptureCoordinator& coordinator, const std::string& caller_label,
                                     const Uuid& session_id, const Uuid& operation_id) {
  return authorized(coordinator, caller_label, session_id,
                    [&](CaptureSession& s) { return recover_finalization(s, operation_id); });
}

}  // namespace qv::capture

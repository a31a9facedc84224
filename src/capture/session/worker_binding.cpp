/*
 * Ties a capture session to the one worker thread that may still touch it, then later releases or
 * parks that tie. Each public operation takes the coordinator lock through with_session and finds
 * the session the continuation names, using legacy_session or markup_session_for, which check the
 * request id, session id and action. It then applies bind, park or an inline read or rebind to the
 * session's pending_worker record and phase. Settlement runs in a fixed order: prove_and_collect
 * gets a matching terminal record from the worker ledger, then collects and retires the worker,
 * and only after that is the lock taken to clear the binding. A reservation makes binding, parking
 * and rebinding fail, and settlement accepts it only when it is the matching cancel.
 */
#include "capture/session/worker_binding.h"

#include "capture/session/worker_ledger.h"

namespace qv::capture {
namespace {

using E = CaptureCoordinatorError;
using P = CapturePhase;

bool capturing_or_selecting(P p) { return p == P::Capturing || p == P::Selecting; }

// Steps shared by binding and parking of a legacy worker. Unlike the markup
// twin the original checks compared only the request id; the session id is
// compared as well, so a worker is never bound to a later session that reuses
// the request id.
CaptureResult<CaptureSession*> legacy_session(CoordinatorState& st, const LegacyCaptureContinuation& cont) {
  // A missing session and a different request id both give StaleRequest, and markup sessions are
  // refused before the action comparison with an error of their own.
  auto& s = st.session;
  if (!s || s->request_id != cont.request_id) return Err{E::stale_request(cont.request_id)};
  if (s->session_id != cont.session_id) return Err{E::stale_session(cont.session_id)};
  if (s->action == CaptureAction::Markup) return Err{E::markup_not_representable()};
  if (s->action != to_capture_action(cont.action)) return Err{E::legacy_action_mismatch(s->action, cont.action)};
  // The pointer is only used inside with_session, while the lock taken there is still held.
  return &*s;
}

// Binding again with the same worker and action succeeds without change, while any other worker or
// action is refused, so a session holds at most one pending worker. A fresh binding starts with
// flag 1.
CaptureResult<bool> bind(CaptureSession& s, CaptureAction action, const Uuid& worker_id) {
  if (s.reservation) return Err{E::conflicting_terminal()};
  if (!capturing_or_selecting(s.phase)) return Err{E::invalid_transition(s.phase, s.phase)};
  if (!s.pending_worker) {
    s.pending_worker = PendingWorker{1, action, worker_id};
    return true;
  }
  if (s.pending_worker->action == action && s.pending_worker->worker_id == worker_id) return true;
  return Err{E::pending_worker_mismatch(s.pending_worker->worker_id, worker_id)};
}

// Parking always leaves the session in PendingIndeterminate. With no binding yet, the worker is
// recorded with the given flag; with a binding, it must be the same worker and action.
CaptureResult<bool> park(CaptureSession& s, CaptureAction action, const Uuid& worker_id, uint8_t flag) {
  if (s.reservation) return Err{E::conflicting_terminal()};
  if (!s.pending_worker) {
    // The phase is checked before the record is written, so a refused parking
    // leaves the session as it was (for markup workers too).
    if (!capturing_or_selecting(s.phase)) return Err{E::invalid_transition(s.phase, P::PendingIndeterminate)};
    s.pending_worker = PendingWorker{flag, action, worker_id};
    s.phase = P::PendingIndeterminate;
    return true;
  }
  auto& bound = *s.pending_worker;
  if (bound.action != action || bound.worker_id != worker_id)
    return Err{E::pending_worker_mismatch(bound.worker_id, worker_id)};
  // An already parked session may be parked again by the same worker, so a second timeout for that
  // worker does not fail.
  if (s.phase != P::PendingIndeterminate && !capturing_or_selecting(s.phase))
    return Err{E::invalid_transition(s.phase, P::PendingIndeterminate)};
  // Flags combine by AND, so a 0 sticks: a binding with flag 1 parked with 0 gets 0, and a later
  // park with 1 still gives 1 & 0 = 0.
  bound.flag = static_cast<uint8_t>(bound.flag & flag);
  s.phase = P::PendingIndeterminate;
  return true;
}

// Lock, lookup and op all run under one lock acquisition; lock and lookup errors are passed on
// unchanged, and the result type is op's.
template <class Find, class Op>
auto with_session(CaptureCoordinator& c, Find&& find, Op&& op) -> decltype(op(std::declval<CaptureSession&>())) {
  auto locked = c.lock();
  if (!locked.ok()) return Err{std::move(locked).error()};
  auto s = find(**locked);
  if (!s.ok()) return Err{std::move(s).error()};
  return op(*s.value());
}

// Steps 4 to 10 of a settlement, after the registry has proven the end.
CaptureResult<bool> settle_binding(CaptureSession& s, const CaptureContinuation& cont, const Uuid& worker_id) {
  // With a reservation, the result is the plan's stop_capture_worker only for a cancel terminal
  // whose request, plan session, plan worker session, action and worker all match this settlement;
  // any other reservation is a conflict.
  if (s.reservation) {
    const auto* cancel = std::get_if<CancelTerminal>(&s.reservation->terminal);
    const auto& plan = s.reservation->plan;
    if (cancel && cancel->request_id == cont.request_id && plan.request_id == cont.request_id &&
        plan.session_id == cont.session_id && plan.worker_session_id == cont.session_id &&
        plan.action == cont.action && plan.worker_id == worker_id)
      return plan.stop_capture_worker;
    return Err{E::conflicting_terminal()};
  }
  // A parked session is refused here, and the binding stays in place.
  if (s.phase == P::PendingIndeterminate) return Err{E::pending_worker_in_progress(worker_id)};
  if (!s.pending_worker) return Err{E::pending_worker_mismatch(Uuid(), worker_id)};
  if (s.pending_worker->action == cont.action && s.pending_worker->worker_id == worker_id) {
    s.pending_worker.reset();
    // False means the binding was released here, not left to a cancel's clean-up.
    return false;
  }
  return Err{E::pending_worker_mismatch(s.pending_worker->worker_id, worker_id)};
}

// Runs before the coordinator lock is taken. A worker with no record (still live or unknown), or
// whose record names another owner, gives an internal error labelled with who; take_finished must
// succeed before retire is tried.
CaptureResult<bool> prove_and_collect(CaptureCoordinator& c, const CaptureContinuation& cont, const Uuid& worker_id,
                                      const std::string& who) {
  auto record = c.workers().status(worker_id);
  if (!record) return Err{E::internal(who + " " + worker_id.str() + " has no terminal proof to settle")};
  if (!worker_terminal_matches(cont, worker_id, *record))
    return Err{E::internal(who + " " + worker_id.str() + " terminal ownership did not match")};
  auto taken = c.workers().take_finished(worker_id);
  if (!taken.ok()) return Err{E::internal(taken.error())};
  auto retired = c.workers().retire(worker_id);
  if (!retired.ok()) return Err{E::internal(retired.error())};
  return true;
}

}  // namespace

CaptureResult<CaptureSession*> markup_session_for(CoordinatorState& st, const CaptureContinuation& cont) {
  auto& s = st.session;
  if (!s) return Err{E::stale_request(cont.request_id)};
  if (cont.action != CaptureAction::Markup) return Err{E::invalid_action(cont.action)};
  if (s->request_id != cont.request_id) return Err{E::stale_request(cont.request_id)};
  if (s->session_id != cont.session_id) return Err{E::stale_session(cont.session_id)};
  if (s->action != CaptureAction::Markup) return Err{E::invalid_action(s->action)};
  return &*s;
}

CaptureResult<bool> register_pending_legacy_worker(CaptureCoordinator& c, const LegacyCaptureContinuation& cont,
                                                   const Uuid& worker_id) {
  return with_session(
      c, [&](CoordinatorState& st) { return legacy_session(st, cont); },
      [&](CaptureSession& s) { return bind(s, to_capture_action(cont.action), worker_id); });
}

CaptureResult<bool> register_pending_markup_worker(CaptureCoordinator& c, const CaptureContinuation& cont,
                                                   const Uuid& worker_id) {
  return with_session(
      c, [&](CoordinatorState& st) { return markup_session_for(st, cont); },
      [&](CaptureSession& s) { return bind(s, CaptureAction::Markup, worker_id); });
}

// Reads the bound worker without changing the session; with no binding, the mismatch error carries
// two default ids.
CaptureResult<Uuid> pending_legacy_worker(CaptureCoordinator& c, const LegacyCaptureContinuation& cont) {
  return with_session(
      c, [&](CoordinatorState& st) { return legacy_session(st, cont); },
      [&](CaptureSession& s) -> CaptureResult<Uuid> {
        if (!s.pending_worker) return Err{E::pending_worker_mismatch(Uuid(), Uuid())};
        if (s.pending_worker->action != to_capture_action(cont.action))
          return Err{E::legacy_action_mismatch(s.pending_worker->action, cont.action)};
        return s.pending_worker->worker_id;
      });
}

// Hands the binding from previous_id to next_id, changing only the worker id, so action and flag
// stay. If next_id is already bound, the call succeeds without change, which makes a repeated
// hand-over harmless.
CaptureResult<bool> rebind_pending_legacy_worker(CaptureCoordinator& c, const LegacyCaptureContinuation& cont,
                                                 const Uuid& previous_id, const Uuid& next_id) {
  return with_session(
      c, [&](CoordinatorState& st) { return legacy_session(st, cont); },
      [&](CaptureSession& s) -> CaptureResult<bool> {
        if (s.reservation) return Err{E::conflicting_terminal()};
        if (!capturing_or_selecting(s.phase)) return Err{E::invalid_transition(s.phase, s.phase)};
        auto action = to_capture_action(cont.action);
        // A missing binding or one for another action reports previous_id as the expected worker.
        if (!s.pending_worker || s.pending_worker->action != action)
          return Err{E::pending_worker_mismatch(s.pending_worker ? s.pending_worker->worker_id : Uuid(), previous_id)};
        if (s.pending_worker->worker_id == next_id) return true;
        if (s.pending_worker->worker_id != previous_id)
          return Err{E::pending_worker_mismatch(s.pending_worker->worker_id, previous_id)};
        s.pending_worker->worker_id = next_id;
        return true;
      });
}

CaptureResult<Uuid> pending_markup_worker(CaptureCoordinator& c, const CaptureContinuation& cont) {
  return with_session(
      c, [&](CoordinatorState& st) { return markup_session_for(st, cont); },
      [&](CaptureSession& s) -> CaptureResult<Uuid> {
        if (!s.pending_worker) return Err{E::pending_worker_mismatch(Uuid(), Uuid())};
        if (s.pending_worker->action != CaptureAction::Markup) return Err{E::invalid_action(s.pending_worker->action)};
        return s.pending_worker->worker_id;
      });
}

// The caller's flag is combined with any existing flag in park.
CaptureResult<bool> park_legacy_worker(CaptureCoordinator& c, const LegacyCaptureContinuation& cont,
                                       const Uuid& worker_id, uint8_t flag) {
  return with_session(
      c, [&](CoordinatorState& st) { return legacy_session(st, cont); },
      [&](CaptureSession& s) { return park(s, to_capture_action(cont.action), worker_id, flag); });
}

// Markup parking always passes flag 1; since a markup binding also starts at 1, its flag stays 1.
CaptureResult<bool> park_markup_worker(CaptureCoordinator& c, const CaptureContinuation& cont, const Uuid& worker_id) {
  return with_session(
      c, [&](CoordinatorState& st) { return markup_session_for(st, cont); },
      [&](CaptureSession& s) { return park(s, CaptureAction::Markup, worker_id, 1); });
}

bool worker_terminal_matches(const CaptureContinuation& cont, const Uuid& worker_id,
                             const WorkerTerminalRecord& record) {
  return record_proves_worker_end(record, worker_id, cont.action, cont.request_id, cont.session_id);
}

CaptureResult<bool> settle_capture_worker_terminal(CaptureCoordinator& c, const LegacyCaptureContinuation& cont,
                                                   const Uuid& worker_id) {
  // Converted so the shared terminal proof and settle_binding take the general continuation form.
  auto capture_cont = cont.as_capture();
  auto proven = prove_and_collect(c, capture_cont, worker_id, "capture worker");
  if (!proven.ok()) return proven;
  auto locked = c.lock();
  if (!locked.ok()) return Err{std::move(locked).error()};
  auto& s = (*locked)->session;
  // The worker has already been retired by this point. If the session is gone or now names another
  // request or session, nothing is left to release, so the result is true.
  if (!s || s->request_id != cont.request_id || s->session_id != cont.session_id) return true;
  if (s->action != capture_cont.action) return Err{E::legacy_action_mismatch(s->action, cont.action)};
  return settle_binding(*s, capture_cont, worker_id);
}

CaptureResult<bool> settle_markup_worker_terminal(CaptureCoordinator& c, const CaptureContinuation& cont,
                                                  const Uuid& worker_id) {
  auto proven = prove_and_collect(c, cont, worker_id, "Quick Markup worker");
  if (!proven.ok()) return proven;
  auto locked = c.lock();
  if (!locked.ok()) return Err{std::move(locked).error()};
  auto& s = (*locked)->session;
  if (!s || s->request_id != cont.request_id || s->session_id != cont.session_id) return true;
  // The action checks come after the identity test, so a replaced session returns true whatever
  // the continuation's action.
  if (cont.action != CaptureAction::Markup) return Err{E::invalid_action(cont.action)};
  if (s->action != CaptureAction::Markup) return Err{E::invalid_action(s->action)};
  return settle_binding(*s, cont, worker_id);
}

// Leading white space is removed one code point at a time. At the back, the start of the last code
// point is found by stepping over continuation bytes (10xxxxxx). For example, "a" followed by E3
// 80 80 has size 4: start steps from 3 back to 1, space_at gives 3, and 1 + 3 == 4, so the result
// is "a".
std::string_view trim_unicode_space(std::string_view text) {
  // Returns the byte length of a white-space code point at the front/back, or 0.
  auto space_at = [](std::string_view t, size_t i) -> size_t {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
    auto is = [&](std::initializer_list<unsigned char> seq) {
      // A sequence cut off by the end of the text never matches, so no read goes past the end.
      if (i + seq.size() > t.size()) return false;
      size_t k = i;
      for (unsigned char b : seq)
        if (static_cast<unsigned char>(t[k++]) != b) return false;
      return true;
    };
    if (is({0xc2, 0x85}) || is({0xc2, 0xa0})) return 2;
    if (is({0xe1, 0x9a, 0x80}) || is({0xe3, 0x80, 0x80}) || is({0xe2, 0x81, 0x9f})) return 3;
    // This range is recognised by its third byte; i + 2 < size keeps t[i + 2] in bounds.
    if (c == 0xe2 && i + 2 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x80) {
      unsigned char d = static_cast<unsigned char>(t[i + 2]);
      if ((d >= 0x80 && d <= 0x8a) || d == 0xa8 || d == 0xa9 || d == 0xaf) return 3;
    }
    return 0;
  };
  while (!text.empty()) {
    size_t n = space_at(text, 0);
    if (!n) break;
    text.remove_prefix(n);
  }
  while (!text.empty()) {
    // Find the start of the last code point.
    size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) --start;
    size_t n = space_at(text, start);
    // Trimming stops at a last code point that is not white space, or whose matched length does
    // not reach exactly to the end.
    if (!n || start + n != text.size()) break;
    text.remove_suffix(n);
  }
  return text;
}

// Non-markup continuations return success without taking the lock. The session is matched by
// request id alone, and the label is only tested in trimmed form: it is stored exactly as given.
Status set_active_window_label(CaptureCoordinator& c, const CaptureContinuation& cont, const std::string& label) {
  if (cont.action != CaptureAction::Markup) return {};
  auto locked = c.lock();
  if (!locked.ok()) return Err{locked.error().text()};
  if (trim_unicode_space(label).empty()) return Err{E::invalid_window_label().text()};
  auto& s = (*locked)->session;
  if (!s || s->request_id != cont.request_id) return Err{E::stale_request(cont.request_id).text()};
  if (s->reservation) return Err{E::conflicting_terminal().text()};
  // The cast comparison uses the declared order of CapturePhase, so Annotating and every later
  // phase keep the label fixed.
  if (s->quick_markup || static_cast<int>(s->phase) >= static_cast<int>(CapturePhase::Annotating))
    return Err{E::active_window_immutable().text()};
  s->active_window_label = label;
  return {};
}

}  // namespace qv::capture

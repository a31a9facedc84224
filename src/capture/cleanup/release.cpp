/*
 * Carries out a cleanup plan against a live capture session. For each step in kCleanupSteps order
 * that the plan needs, it does the work, then locks the coordinator, confirms the session still
 * holds the same reservation, and sets that step's bit in completed_steps. A failing step stops
 * the run with cleanup_step_failed, and the bits already set stay set. commit_release drops the
 * session only once every step the reservation itself needs has its bit, and it remembers the
 * released ids so that a repeated commit still reports released. Countdown and overlay window work
 * is posted to the main thread, while the owned-window, payload and worker steps wait by polling
 * the context clock or a future.
 */
#include "capture/cleanup/release.h"

#include <future>

#include "capture/cleanup/cleanup_context.h"
#include "platform/focus.h"

namespace qv::capture {
namespace {

using E = CaptureCoordinatorError;
using namespace std::chrono_literals;

// Overlays get at most 20 re-close passes 50 ms apart, so an overlay that keeps existing fails
// after about one second of sleeps.
constexpr int kOverlayClosePasses = 20;
constexpr auto kOverlayPassPause = 50ms;
// The owned window and the worker's terminal proof are polled every 5 ms, for up to 1 s and 2 s,
// which is about 200 and 400 polls when each sleep takes the full step.
constexpr auto kOwnedWindowWait = 1s;
constexpr auto kWorkerProofWait = 2s;
constexpr auto kPollStep = 5ms;

// compare clamps to the string's length, so a string shorter than the prefix compares unequal and
// yields false.
bool starts_with(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Destroys every existing overlay window; tells whether there was one.
bool destroy_overlay_windows(shell::App& app) {
  bool found = false;
  for (const auto& label : overlay_window_labels()) {
    if (auto w = app.get_window(label)) {
      // A failed destroy is ignored here; callers re-check with any_overlay_window.
      found = true;
      (void)w->destroy();
    }
  }
  return found;
}

bool any_overlay_window(shell::App& app) {
  for (const auto& label : overlay_window_labels())
    if (app.get_window(label)) return true;
  return false;
}

// A failure to post wins; otherwise the destroy status is returned, which stays ok when no
// countdown window exists.
Status close_countdown_window_on_main_thread(shell::App& app) {
  Status result;
  auto posted = app.run_on_main_thread([&] {
    if (auto w = app.get_window("countdown")) result = w->destroy();
  });
  if (!posted.ok()) return posted;
  return result;
}

// Startup is cancelled before the windows are destroyed, and the registries are cleared after.
// With no overlay hooks in the context, only the windows are destroyed.
Status clear_overlay_state_on_main_thread(shell::App& app, const CaptureCleanupContext& ctx) {
  return app.run_on_main_thread([&] {
    if (ctx.overlays) ctx.overlays->cancel_overlay_startup();
    destroy_overlay_windows(app);
    if (ctx.overlays) ctx.overlays->clear_overlay_registries();
  });
}

Result<bool> close_overlay_windows_on_main_thread(shell::App& app) {
  return app.run_on_main<bool>([&] { return destroy_overlay_windows(app); });
}

Result<bool> any_overlay_window_open_on_main_thread(shell::App& app) {
  return app.run_on_main<bool>([&] { return any_overlay_window(app); });
}

// Fails only on a posting error or on windows that survive. For example, an overlay still open
// after the first close gets up to 20 passes, each of which checks, sleeps 50 ms and closes again;
// a 21st check that still finds one returns the error.
Status clear_overlay_bytes(shell::App& app, const CaptureCleanupContext& ctx, const CleanupPlan& plan) {
  if (auto s = close_countdown_window_on_main_thread(app); !s.ok()) return s;
  if (auto s = clear_overlay_state_on_main_thread(app, ctx); !s.ok()) return s;
  auto found = close_overlay_windows_on_main_thread(app);
  if (!found.ok()) return Err{found.error()};
  bool done = false;
  // When nothing was destroyed, a single check decides. When something was destroyed, the loop
  // below re-checks at least once before the step counts as done.
  if (!*found) {
    auto open = any_overlay_window_open_on_main_thread(app);
    if (!open.ok()) return Err{open.error()};
    done = !*open;
  }
  for (int passes = 0; !done;) {
    auto open = any_overlay_window_open_on_main_thread(app);
    if (!open.ok()) return Err{open.error()};
    if (passes >= kOverlayClosePasses) {
      if (*open) return Err{"Overlay windows still exist after " + std::to_string(kOverlayClosePasses) + " cleanup attempts"};
      break;
    }
    ++passes;
    if (!*open) break;
    ctx.clock->sleep_for(kOverlayPassPause);
    (void)close_overlay_windows_on_main_thread(app);
  }

  const auto& owned = plan.owned_window_label;
  // The main window is never closed here, and overlay labels were already handled above.
  if (!owned || *owned == "main" || starts_with(*owned, "region-overlay")) return {};
  auto window = app.get_window(*owned);
  if (!window) return {};
  // close() is used rather than destroy(), so a refused close request leaves the window in place.
  // After 1 s the step then fails and stays unrecorded for a repeat.
  if (auto s = window->close(); !s.ok()) return s;
  auto deadline = ctx.clock->now() + kOwnedWindowWait;
  while (app.get_window(*owned)) {
    if (ctx.clock->now() >= deadline) return Err{std::string("owned capture window did not close")};
    ctx.clock->sleep_for(kPollStep);
  }
  return {};
}

Status remove_payload(shell::App& app, const CaptureCleanupContext& ctx, const CleanupPlan& plan) {
  // This is checked before the hook's presence, so a plan that asks for payload removal without an
  // id fails even when no clipboard hook exists.
  if (!plan.payload_operation_id) return Err{std::string("payload cleanup requires an exact operation id")};
  if (!ctx.payloads) return {};  // no clipboard transfer: nothing can be left
  auto promise = std::make_shared<std::promise<bool>>();
  auto answer = promise->get_future();
  // The hook and the id are copied into the task, so the task does not depend on ctx or plan
  // staying alive.
  auto work = ctx.payloads;
  Uuid op = *plan.payload_operation_id;
  app.runtime().spawn_blocking([promise, work, op] {
    try {
      promise->set_value(work(op));
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  // An exception from the hook is forwarded through the promise and rethrown by get. A
  // future_error, such as the one from a promise destroyed without a value, is reported as a
  // cancellation.
  bool converged = false;
  try {
    converged = answer.get();
  } catch (const std::future_error&) {
    return Err{std::string("payload cleanup worker failed: task was cancelled")};
  } catch (...) {
    return Err{std::string("payload cleanup worker failed: task panicked")};
  }
  if (!converged) return Err{std::string("owned clipboard payload cleanup has not converged")};
  return {};
}

Status stop_capture_worker(const shell::AppPtr& app, CaptureCoordinator& c, const CaptureCleanupContext& ctx,
                           const CleanupPlan& plan) {
  // Refuses when another worker owns this action's family, or when no worker owns it and the
  // registry keeps no status for this id.
  if (!plan.worker_id) return Err{std::string("cleanup required a worker without an exact worker id")};
  const Uuid& id = *plan.worker_id;
  const std::string who = "capture worker " + id.str();
  auto& workers = c.workers();
  auto holder = workers.worker_for_action(plan.action);
  if (holder && *holder != id) return Err{who + " is not the active family owner"};
  if (!holder && !workers.status(id)) return Err{who + " has no retained supervisor proof"};
  (void)stop_recording_worker_of_kind(app, c, plan.action, id);
  // The stop is requested first and again on every empty poll. A status record for the id counts
  // as terminal proof only if it names an owner request and proves the end for this plan's action,
  // request and worker session.
  auto deadline = ctx.clock->now() + kWorkerProofWait;
  for (;;) {
    auto record = workers.status(id);
    if (record) {
      if (!record->owner_request_id ||
          !record_proves_worker_end(*record, id, plan.action, plan.request_id, plan.worker_session_id))
        return Err{who + " terminal ownership did not match cleanup"};
      break;
    }
    if (ctx.clock->now() >= deadline) return Err{who + " has not reached terminal proof"};
    (void)stop_recording_worker_of_kind(app, c, plan.action, id);
    ctx.clock->sleep_for(kPollStep);
  }
  // A third stop call must report the action's own state as clean. Only then is the finished
  // record taken and the worker retired, in that order.
  if (!stop_recording_worker_of_kind(app, c, plan.action, id))
    return Err{who + " reached terminal proof before its domain state was cleaned"};
  if (auto s = workers.take_finished(id); !s.ok()) return s;
  return workers.retire(id);
}

// The target is tried first as a shell window label. If that window is missing or cannot be shown
// and focused, the target is parsed as a platform handle and raised only while it still names a
// window.
void restore_focus(shell::App& app, const CaptureCleanupContext& ctx, const CleanupPlan& plan) {
  if (!plan.focus_target) return;
  if (auto window = app.get_window(*plan.focus_target)) {
    (void)window->unminimize();
    if (window->show().ok() && window->set_focus().ok()) return;
  }
  auto handle = platform::parse_focus_handle(*plan.focus_target);
  if (handle && ctx.focus && ctx.focus->is_window(*handle)) (void)ctx.focus->set_foreground(*handle);
}

Status run_step(const shell::AppPtr& app, CaptureCoordinator& c, const CaptureCleanupContext& ctx,
                const CleanupPlan& plan, CleanupStep step) {
  switch (step) {
    case CleanupStep::ClearOverlayBytes: return clear_overlay_bytes(*app, ctx, plan);
    case CleanupStep::RemovePayload: return remove_payload(*app, ctx, plan);
    case CleanupStep::StopCaptureWorker: return stop_capture_worker(app, c, ctx, plan);
    case CleanupStep::RestoreFocus: restore_focus(*app, ctx, plan); return {};
  }
  return {};
}

// Checks that the plan still names the session's reservation.
CaptureResult<CleanupReservation*> reservation_of(CoordinatorState& st, const CleanupPlan& plan) {
  // Errors come in this order: a missing or different session, then no reservation, then a
  // different cleanup id.
  auto& s = st.session;
  if (!s || s->session_id != plan.session_id) return Err{E::stale_session(plan.session_id)};
  if (!s->reservation) return Err{E::cleanup_not_reserved(plan.session_id)};
  if (s->reservation->plan.cleanup_id != plan.cleanup_id)
    return Err{E::cleanup_id_mismatch(s->reservation->plan.cleanup_id, plan.cleanup_id)};
  return &*s->reservation;
}

// Whether the step is needed is judged by the reservation's own plan, not the caller's; setting a
// bit twice is harmless.
CaptureResult<bool> record_step(CaptureCoordinator& c, const CleanupPlan& plan, CleanupStep step) {
  auto locked = c.lock();
  if (!locked.ok()) return Err{std::move(locked).error()};
  auto r = reservation_of(**locked, plan);
  if (!r.ok()) return Err{std::move(r).error()};
  if (!(*r)->plan.needs(step)) return Err{E::cleanup_step_not_required(step)};
  (*r)->completed_steps |= step_bit(step);
  return true;
}

CaptureResult<ReleaseOutcome> commit_release(CaptureCoordinator& c, const CleanupPlan& plan) {
  auto locked = c.lock();
  if (!locked.ok()) return Err{std::move(locked).error()};
  auto& st = **locked;
  // With no session, a commit for exactly the last released session and cleanup ids counts as
  // already done. A repeated run after a success therefore reports released rather than stale.
  if (!st.session) {
    if (st.last_released == LastReleased{plan.session_id, plan.cleanup_id}) return ReleaseOutcome::released();
    return Err{E::stale_session(plan.session_id)};
  }
  auto r = reservation_of(st, plan);
  if (!r.ok()) return Err{std::move(r).error()};
  // The check uses the reservation's plan, so a run with a reduced plan, such as what
  // remaining_cleanup_plan leaves, releases only if the earlier runs' bits are all set.
  for (CleanupStep step : kCleanupSteps)
    if ((*r)->plan.needs(step) && !((*r)->completed_steps & step_bit(step)))
      return Err{E::cleanup_incomplete(plan.session_id, plan.cleanup_id)};
  st.session.reset();
  st.last_released = LastReleased{plan.session_id, plan.cleanup_id};
  return ReleaseOutcome::released();
}

}  // namespace

const std::vector<std::string>& overlay_window_labels() {
  // Built once on first call under the language's synchronized static initialization; the returned
  // reference stays valid for the program's life.
  static const std::vector<std::string> labels = [] {
    std::vector<std::string> v{"region-overlay"};
    for (int i = 0; i < 8; ++i) v.push_back("region-overlay-" + std::to_string(i));
    return v;
  }();
  return labels;
}

bool stop_recording_worker_of_kind(const shell::AppPtr& app, CaptureCoordinator& c, CaptureAction action,
                                   const Uuid& worker_id) {
  auto ctx = cleanup_context(*app);
  // Gif and Scroll stop through their own recorder hooks from the context, and the hook's answer
  // is returned directly. Other actions, a missing hook or an empty answer fall back to a registry
  // stop request, which reports clean.
  const RecorderStop* recorder = action == CaptureAction::Gif      ? &ctx->stop_gif_recorder
                                 : action == CaptureAction::Scroll ? &ctx->stop_scroll_capture
                                                                   : nullptr;
  if (recorder && *recorder)
    if (auto clean = (*recorder)(*app)) return *clean;
  c.workers().request_stop(worker_id);
  return true;
}

CaptureResult<ReleaseOutcome> cleanup_owned_capture_resources(const shell::AppPtr& app,
                                                              CaptureCoordinator& coordinator,
                                                              const CleanupPlan& plan) {
  auto ctx = cleanup_context(*app);
  // Each step is recorded as soon as it succeeds, so a failure later in the order leaves the
  // earlier bits set for a repeat.
  for (CleanupStep step : kCleanupSteps) {
    if (!plan.needs(step)) continue;
    auto done = run_step(app, coordinator, *ctx, plan, step);
    if (!done.ok()) return Err{E::cleanup_step_failed(step, done.error())};
    auto recorded = record_step(coordinator, plan, step);
    if (!recorded.ok()) return Err{std::move(recorded).error()};
  }
  return commit_release(coordinator, plan);
}

}  // namespace qv::capture

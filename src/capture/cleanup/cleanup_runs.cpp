/*
 * Runs clean-up plans in layers. run_guarded_cleanup claims the clean-up id in running_cleanups,
 * so a second concurrent runner of the same id fails instead of releasing twice.
 * run_capture_cleanup wraps one guarded run in start and finish trace lines.
 * run_bounded_cleanup_retry repeats guarded runs, rereading the plan under the lock between
 * attempts so completed steps are not redone. schedule_cleanup_retry moves that loop onto the
 * blocking pool, with at most one scheduled retry per clean-up id.
 */
#include "capture/cleanup/cleanup_runs.h"

#include "capture/cleanup/cleanup_context.h"
#include "capture/cleanup/cleanup_plan.h"
#include "capture/cleanup/id_sets.h"
#include "capture/cleanup/release.h"

namespace qv::capture {
namespace {

using E = CaptureCoordinatorError;

// Between attempts: the plan of what is still open, or the answer that ends
// the retry.
std::variant<CleanupPlan, CaptureResult<ReleaseOutcome>> reread(CaptureCoordinator& c, const CleanupPlan& plan) {
  auto locked = c.lock();
  if (!locked.ok()) return CaptureResult<ReleaseOutcome>(Err{std::move(locked).error()});
  auto& st = **locked;
  auto fail = [](E e) { return CaptureResult<ReleaseOutcome>(Err{std::move(e)}); };
  // The session is gone: if the last release matches both this session and this clean-up id, a
  // concurrent runner finished the job, which counts as released.
  if (!st.session) {
    if (st.last_released == LastReleased{plan.session_id, plan.cleanup_id})
      return CaptureResult<ReleaseOutcome>(ReleaseOutcome::released());
    return fail(E::stale_session(plan.session_id));
  }
  if (st.session->session_id != plan.session_id) return fail(E::stale_session(plan.session_id));
  if (!st.session->reservation) return fail(E::cleanup_not_reserved(plan.session_id));
  const auto& reserved = st.session->reservation->plan;
  // A different clean-up id means another terminal owns the reservation, so this retry stops.
  if (reserved.cleanup_id != plan.cleanup_id) return fail(E::cleanup_id_mismatch(reserved.cleanup_id, plan.cleanup_id));
  return remaining_cleanup_plan(*st.session->reservation);
}

}  // namespace

CaptureResult<ReleaseOutcome> run_guarded_cleanup(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                                  const CleanupPlan& plan) {
  // The entry is held for the whole call and frees the id when the function returns, on success or
  // failure.
  auto entry = running_cleanups().insert(plan.cleanup_id);
  // Another runner holds this id, so this call answers cleanup_incomplete.
  if (!entry) return Err{E::cleanup_incomplete(plan.session_id, plan.cleanup_id)};
  return cleanup_owned_capture_resources(app, coordinator, plan);
}

CaptureResult<ReleaseOutcome> run_capture_cleanup(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                                  const CleanupPlan& plan, const std::string& origin) {
  auto ctx = cleanup_context(*app);
  trace(*ctx, "capture.cleanup.started",
        "origin=" + origin + " action=" + std::string(text_name(plan.action)) + " cleanup_id=" + plan.cleanup_id.str());
  auto result = run_guarded_cleanup(app, coordinator, plan);
  trace(*ctx, "capture.cleanup.finished", format_cleanup_report(origin, plan.cleanup_id, result));
  return result;
}

CaptureResult<ReleaseOutcome> run_bounded_cleanup_retry(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                                        CleanupPlan plan, Clock::Duration delay, int max_attempts) {
  // A non-positive count still makes one attempt. Example: 8 attempts with 100 ms delay give at
  // most 7 sleeps, about 700 ms of waiting.
  int attempts = max_attempts <= 0 ? 1 : max_attempts;
  auto ctx = cleanup_context(*app);
  for (int n = 1;; ++n) {
    auto result = run_guarded_cleanup(app, coordinator, plan);
    // The last attempt's failure is returned unchanged, without a further reread.
    if (result.ok() || n >= attempts) return result;
    if (delay > Clock::Duration::zero()) ctx->clock->sleep_for(delay);
    auto next = reread(coordinator, plan);
    // The reread either ends the loop with an answer or replaces the plan with only its open
    // steps.
    if (auto* answer = std::get_if<CaptureResult<ReleaseOutcome>>(&next)) return std::move(*answer);
    plan = std::get<CleanupPlan>(std::move(next));
  }
}

void schedule_cleanup_retry(const shell::AppPtr& app, const CleanupPlan& plan, const std::string& origin) {
  // The unique entry is moved into a shared_ptr so the copyable task lambda can hold it.
  std::shared_ptr<IdSet::Entry> entry = scheduled_retries().insert(plan.cleanup_id);
  if (!entry) {
    trace(*cleanup_context(*app), "capture.cleanup.retry_not_started",
          "origin=" + origin + " cleanup_id=" + plan.cleanup_id.str() + " result=alreadyOwned");
    return;
  }
  // The entry travels with the task, so the id is freed however the task ends.
  app->runtime().spawn_blocking([app, plan, origin, entry] {
    auto ctx = cleanup_context(*app);
    trace(*ctx, "capture.cleanup.retry_started",
          "origin=" + origin + " cleanup_id=" + plan.cleanup_id.str() +
              " max_attempts=" + std::to_string(kCleanupRetryAttempts));
    auto coordinator = app->state<CaptureCoordinator>();
    // Without a coordinator state the task ends without a finished trace line.
    if (!coordinator) return;
    auto result = run_bounded_cleanup_retry(app, *coordinator, plan, kCleanupRetryDelay, kCleanupRetryAttempts);
    trace(*ctx, "capture.cleanup.retry_finished", format_cleanup_report(origin, plan.cleanup_id, result));
  });
}

}  // namespace qv::capture

#include "capture/cleanup/window_destroyed.h"

#include "capture/cleanup/cancel_and_acknowledge.h"
#include "capture/cleanup/cleanup_context.h"
#include "capture/cleanup/cleanup_runs.h"

namespace qv::capture {
namespace {

constexpr const char* kOrigin = "quick-markup-window-destroyed";
// A copy delivery ends on its own time-outs; this only bounds a lost one.
constexpr auto kDeliveryPoll = std::chrono::milliseconds(50);
constexpr int kDeliveryPolls = 2400;

enum class Decision { Ignore, WaitForDelivery, Cancel };

Decision decide(CaptureSession* s, const std::string& label) {
  if (!s || s->action != CaptureAction::Markup || s->active_window_label != label || s->reservation)
    return Decision::Ignore;
  auto* fin = s->quick_markup ? &s->quick_markup->finalization : nullptr;
  if (fin && *fin) {
    // A delivery given up on is over: the cancel takes it along.
    if ((*fin)->delivery_ended) return Decision::Cancel;
    if ((*fin)->delivery_in_progress) return Decision::WaitForDelivery;
    // Nobody can finish a finalization whose window is gone: roll it back so
    // the session can be cancelled instead of blocking every later capture.
    s->quick_markup->finalized_pngs.erase((*fin)->operation_id);
    fin->reset();
    s->phase = CapturePhase::Annotating;
    return Decision::Cancel;
  }
  if (s->phase == CapturePhase::Finalizing) return Decision::Ignore;
  return Decision::Cancel;
}

}  // namespace

void cleanup_after_window_destroyed(shell::AppPtr app, std::string label) {
  auto coordinator = app->state<CaptureCoordinator>();
  if (!coordinator) return;
  auto ctx = cleanup_context(*app);
  std::optional<CleanupPlan> plan;
  for (int polls = 0; !plan; ++polls) {
    {
      auto locked = coordinator->lock();
      if (!locked.ok()) return;
      auto& session = (*locked)->session;
      auto decision = decide(session ? &*session : nullptr, label);
      if (decision == Decision::Ignore) return;
      if (decision == Decision::Cancel) {
        auto reserved = reserve_quick_markup_cancel(**locked, session->request_id);
        if (!reserved.ok()) return;  // e.g. a worker still pending: its watch ends the session
        plan = std::move(reserved).value();
        break;
      }
    }
    // A copy delivery is running: look again once it has ended.
    if (polls >= kDeliveryPolls) return;
    ctx->clock->sleep_for(kDeliveryPoll);
  }
  auto result = run_capture_cleanup(app, *coordinator, *plan, kOrigin);
  if (!result.ok()) schedule_cleanup_retry(app, *plan, kOrigin);
}

}  // namespace qv::capture

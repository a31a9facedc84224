/*
 * Runs a start-up on the calling thread and moves to the main thread only for window work.
 * prepare_startup takes a fresh generation, hides the main window and waits for leftover overlays
 * to go; the capture follows, and the generation is checked again after each long step. From the
 * leftover check on, every failure restores through restore_after_overlay_failure before its error
 * is returned. The all-monitor path ends by registering the readiness watch, not by waiting for
 * the pages.
 */
#include "overlay/overlay_startup.h"

#include "capture/session/worker_binding.h"
#include "overlay/main_thread.h"
#include "overlay/overlay_context.h"
#include "overlay/overlay_ready.h"
#include "overlay/overlay_windows.h"
#include "screenshot/overlay_capture_run.h"

namespace qv::overlay {
namespace {

// The steps every start-up shares before its capture: the generation, the
// main window out of the way, no overlay left from before.
Result<uint64_t> prepare_startup(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                                 const CaptureContinuation& continuation) {
  auto generation = begin_overlay_startup(coordinator, continuation);
  if (!generation.ok()) return generation;
  auto hidden = run_on_main_thread_and_wait(
      *app, [&]() -> Status { return hide_main_window_for_overlay(*app, *generation); });
  if (!hidden.ok()) return Err{hidden.error()};
  if (auto s = ensure_no_overlay_windows(*app, *generation, overlay_clock()); !s.ok()) {
    restore_after_overlay_failure(*app, *generation);
    return Err{s.error()};
  }
  return generation;
}

Status restore_then_fail(const shell::AppPtr& app, uint64_t generation, std::string text) {
  restore_after_overlay_failure(*app, generation);
  return Err{std::move(text)};
}

}  // namespace

Result<uint64_t> begin_overlay_startup(capture::CaptureCoordinator& coordinator, const CaptureContinuation& c) {
  // Taken before the coordinator's lease check and held through the increment, matching the lock
  // order of start-up, then coordinator.
  auto startup = lock_overlay_startup();
  auto lease = capture::continuation_lease(coordinator, c);
  if (!lease.ok()) return Err{lease.error()};
  // Pre-increment answers the new value: from 4 this start-up gets 5, and one still holding 4
  // fails its next check.
  return ++*startup;
}

Status hide_main_window_for_overlay(shell::App& app, uint64_t generation) {
  auto startup = lock_overlay_startup();
  if (auto s = overlay_startup_cancelled_error(*startup, generation); !s.ok()) return s;
  // A missing main window or a failed hide does not stop the start-up; only cancellation does.
  if (auto main = app.get_window("main")) (void)main->hide();
  return {};
}

Status show_overlay_window_all_monitors(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                                        const CaptureContinuation& continuation) {
  auto generation = prepare_startup(app, coordinator, continuation);
  if (!generation.ok()) return Err{generation.error()};
  const uint64_t g = *generation;

  auto records = screenshot::run_overlay_monitor_capture(app, coordinator, continuation);
  if (!records.ok()) return restore_then_fail(app, g, records.error());
  if (!check_overlay_startup_current(g).ok()) return restore_then_fail(app, g, kStartupCancelled);
  // Checked before front() is read just below.
  if (records->empty()) return restore_then_fail(app, g, "Overlay capture returned no monitor surfaces");
  // The first monitor's label becomes the session's active window label.
  if (auto s = capture::set_active_window_label(coordinator, continuation, records->front().label); !s.ok())
    return restore_then_fail(app, g, s.error());

  auto labels = build_monitor_overlays(*app, *records, continuation, g);
  if (!labels.ok()) return restore_then_fail(app, g, labels.error());
  if (!check_overlay_startup_current(g).ok()) return restore_then_fail(app, g, kStartupCancelled);
  // Returns once the watch is registered; success here does not mean the pages are ready.
  if (auto s = await_overlay_ready(*app, g, *records, *labels, continuation); !s.ok())
    return restore_then_fail(app, g, s.error());
  return {};
}

Status show_overlay_window_on_monitor(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                                      uint32_t monitor_id, const CaptureContinuation& continuation) {
  auto generation = prepare_startup(app, coordinator, continuation);
  if (!generation.ok()) return Err{generation.error()};
  const uint64_t g = *generation;

  auto record = screenshot::run_overlay_single_monitor_capture(app, coordinator, continuation, monitor_id);
  if (!record.ok()) return restore_then_fail(app, g, record.error());
  if (auto s = capture::set_active_window_label(coordinator, continuation, "region-overlay"); !s.ok())
    return restore_then_fail(app, g, s.error());
  // The builder checks the generation itself under its lock, so no separate recheck follows this
  // capture.
  auto built = run_on_main_thread_and_wait(*app, [&]() -> Status {
    return build_single_monitor_overlay_window(*app, *record, continuation, g);
  });
  if (!built.ok()) return restore_then_fail(app, g, built.error());
  return {};
}

}  // namespace qv::overlay

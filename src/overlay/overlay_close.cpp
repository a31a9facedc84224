#include "overlay/overlay_close.h"

#include "overlay/main_thread.h"
#include "overlay/overlay_context.h"

namespace qv::overlay {
namespace {

bool close_all(shell::App& app, std::vector<std::string>& failures) {
  cancel_overlay_startup();
  close_overlay_windows(app, &failures);
  clear_overlay_registries();
  return true;
}

// The answer stays true: the registries are empty and the start-up is stopped
// either way, and the page cannot do better. A window that outlived its
// destroy is worth knowing about when a user reports a stuck overlay. Written
// here, off the main thread, once the step has answered.
Result<bool> traced(Result<bool> answer, const std::vector<std::string>& failures) {
  for (const auto& failure : failures) overlay_support_trace("overlay.close.destroy_failed", failure);
  return answer;
}

}  // namespace

Result<bool> close_overlay_window(shell::App& app, const std::string& caller, const std::string& label,
                                  const CaptureContinuation& continuation) {
  std::vector<std::string> failures;
  return traced(run_on_main_thread_and_wait<bool>(app,
                                                  [&]() -> Result<bool> {
                                                    if (caller != label) return false;
                                                    if (!overlay_entry_matches(label, continuation)) return false;
                                                    return close_all(app, failures);
                                                  }),
                failures);
}

Result<bool> close_overlay_capture(shell::App& app, capture::CaptureCoordinator& coordinator,
                                   const CaptureContinuation& continuation) {
  std::vector<std::string> failures;
  return traced(run_on_main_thread_and_wait<bool>(
                    app,
                    [&]() -> Result<bool> {
                      if (auto lease = capture::continuation_lease(coordinator, continuation); !lease.ok())
                        return Err{lease.error()};
                      if (!overlay_entries_all_belong_to(continuation)) return false;
                      return close_all(app, failures);
                    }),
                failures);
}

}  // namespace qv::overlay

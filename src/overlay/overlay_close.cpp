#include "overlay/overlay_close.h"

#include "overlay/main_thread.h"

namespace qv::overlay {
namespace {

bool close_all(shell::App& app) {
  cancel_overlay_startup();
  close_overlay_windows(app);
  clear_overlay_registries();
  return true;
}

}  // namespace

Result<bool> close_overlay_window(shell::App& app, const std::string& caller, const std::string& label,
                                  const CaptureContinuation& continuation) {
  return run_on_main_thread_and_wait<bool>(app, [&]() -> Result<bool> {
    if (caller != label) return false;
    if (!overlay_entry_matches(label, continuation)) return false;
    return close_all(app);
  });
}

Result<bool> close_overlay_capture(shell::App& app, capture::CaptureCoordinator& coordinator,
                                   const CaptureContinuation& continuation) {
  return run_on_main_thread_and_wait<bool>(app, [&]() -> Result<bool> {
    if (auto lease = capture::continuation_lease(coordinator, continuation); !lease.ok()) return Err{lease.error()};
    if (!overlay_entries_all_belong_to(continuation)) return false;
    return close_all(app);
  });
}

}  // namespace qv::overlay

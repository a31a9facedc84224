/*
 * Raises every open overlay window to topmost, fits it to the monitor rectangle recorded for its
 * label, and then gives the foreground to the target window. All of this goes through the platform
 * focus service on the main thread, and each failure only logs a diagnostic.
 */
#include "overlay/focus_fixup.h"

#include "overlay/overlay_context.h"
#include "overlay/overlay_registries.h"
#include "platform/overlay_focus.h"

namespace qv::overlay {
namespace {

std::optional<screenshot::OverlayMonitorGeometry> monitor_of(const std::string& label) {
  // The registry lock is held only for the lookup, and the monitor is copied out.
  auto store = lock_overlay_registry();
  auto it = store->find(label);
  if (it == store->end()) return std::nullopt;
  return it->second.monitor;
}

void fix_up_on_main(shell::App& app, const std::vector<std::string>& labels, const std::string& target) {
  auto focus = platform::overlay_focus_service();
  std::optional<uint64_t> target_handle;
  for (const auto& label : labels) {
    auto window = app.get_window(label);
    // Labels with no window or no native handle are skipped, and a target among them never gets
    // the foreground.
    if (!window) continue;
    auto handle = window->native_handle();
    if (!handle) continue;
    raise_overlay(*handle, monitor_of(label));
    if (label == target) target_handle = *handle;
  }
  if (!target_handle || !focus) return;
  if (auto s = focus->set_foreground(*target_handle); !s.ok())
    overlay_diagnostic("[win32_focus] SetForegroundWindow failed");
}

}  // namespace

void raise_overlay(uint64_t handle, const std::optional<screenshot::OverlayMonitorGeometry>& monitor) {
  auto focus = platform::overlay_focus_service();
  // Without a focus service, nothing is done.
  if (!focus) return;
  if (auto s = focus->make_topmost(handle); !s.ok()) overlay_diagnostic("[win32_focus] SetWindowPos failed: " + s.error());
  // Without a known monitor, the window is only made topmost.
  if (!monitor) return;
  platform::DesktopRect rect{monitor->x, monitor->y, monitor->width, monitor->height};
  if (auto s = focus->fit_to(handle, rect); !s.ok())
    overlay_diagnostic("[win32_focus] DwmExtendFrameIntoClientArea failed: " + s.error());
}

void force_foreground_window(shell::App& app, const std::vector<std::string>& labels, const std::string& target) {
  // Windows and the toolkit's display belong to the main thread; on it this
  // runs inline.
  (void)app.run_on_main_thread([&] { fix_up_on_main(app, labels, target); });
}

}  // namespace qv::overlay

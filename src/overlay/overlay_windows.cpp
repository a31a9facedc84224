/*
 * Creates the overlay windows on the main thread and fills the registries to match. Both builders
 * hold the start-up generation lock for their whole run, so a cancel waits until the windows exist
 * or the build has been undone. Each entry is stored before its window is created, so the entry is
 * present from the moment the window is. A failed creation removes that entry, and the
 * multi-monitor builder also closes the windows it already made and clears both registries.
 */
#include "overlay/overlay_windows.h"

#include "overlay/focus_fixup.h"
#include "overlay/main_thread.h"
#include "overlay/overlay_context.h"

namespace qv::overlay {

shell::WindowOptions overlay_window_options(const std::string& label, double x, double y, double width,
                                            double height) {
  shell::WindowOptions o;
  o.label = label;
  o.title = "";
  o.url = "overlay.html";
  o.position = shell::LogicalPosition{x, y};
  o.size = shell::LogicalSize{width, height};
  o.resizable = false;
  o.closable = true;
  o.visible = false;
  o.decorations = false;
  o.shadow = false;
  o.always_on_top = true;
  o.focus = true;
  o.focusable = true;
  o.skip_taskbar = true;
  o.transparent = false;
  // The frozen image is shown only after its window is mapped; composited
  // mode would make that first frame wait for a new GL surface.
  o.accelerated = false;
  return o;
}

namespace {

OverlayEntry entry_of(const OverlayMonitorCapture& r, const CaptureContinuation& c) {
  return OverlayEntry{r.image_data_url, r.monitor, c};
}

}  // namespace

Result<std::vector<std::string>> build_overlay_window(shell::App& app, const std::vector<OverlayMonitorCapture>& records,
                                                      const CaptureContinuation& continuation, uint64_t generation) {
  auto startup = lock_overlay_startup();
  if (auto s = overlay_startup_cancelled_error(*startup, generation); !s.ok()) return Err{s.error()};
  // Starts from empty registries, so entries from an earlier start-up never mix with these.
  clear_overlay_registries();
  std::vector<std::string> built;
  for (const auto& r : records) {
    insert_overlay_entry(r.label, entry_of(r, continuation));
    auto window = app.create_window(
        overlay_window_options(r.label, r.logical_x, r.logical_y, r.logical_width, r.logical_height));
    if (!window.ok()) {
      remove_overlay_entry(r.label);
      overlay_diagnostic("Failed to create overlay '" + r.label + "': " + window.error());
      // A failure on the third monitor closes the first two windows again and leaves both
      // registries empty.
      for (const auto& done : built) close_window_by_label(app, done);
      clear_overlay_registries();
      return Err{window.error()};
    }
    append_overlay_label(r.label);
    // Emitted once per window built, so three monitors give three events.
    app.emit("overlay-activate", nullptr);
    built.push_back(r.label);
  }
  return built;
}

Status build_single_monitor_overlay_window(shell::App& app, const OverlayMonitorCapture& record,
                                           const CaptureContinuation& continuation, uint64_t generation) {
  constexpr const char* kLabel = "region-overlay";
  auto startup = lock_overlay_startup();
  if (auto s = overlay_startup_cancelled_error(*startup, generation); !s.ok()) return s;
  // Replaces both registries with this single entry and label.
  reset_overlay_registries(kLabel, entry_of(record, continuation));
  auto window = app.create_window(overlay_window_options(kLabel, record.logical_x, record.logical_y,
                                                         record.logical_width, record.logical_height));
  if (!window.ok()) {
    remove_overlay_entry(kLabel);
    return Err{window.error()};
  }
  // Raised on the record's monitor only when a native handle exists.
  if (auto handle = (*window)->native_handle()) raise_overlay(*handle, record.monitor);
  app.emit("overlay-activate", nullptr);
  return {};
}

Result<std::vector<std::string>> build_monitor_overlays(shell::App& app, std::vector<OverlayMonitorCapture> records,
                                                        const CaptureContinuation& continuation, uint64_t generation) {
  // Blocks the calling thread while the main thread, which owns the windows, runs the build.
  return run_on_main_thread_and_wait<std::vector<std::string>>(
      app, [&]() -> Result<std::vector<std::string>> {
        return build_overlay_window(app, records, continuation, generation);
      });
}

}  // namespace qv::overlay

#include "editor_outputs/thumbnail_window.h"

namespace qv::editor_outputs {

shell::LogicalPosition thumbnail_position(const platform::ToolkitMonitor& m) {
  const double scale = m.scale_factor > 0 ? m.scale_factor : 1.0;
  return {(double(m.x) + double(m.width)) / scale - kThumbnailWidth - 16,
          (double(m.y) + double(m.height)) / scale - kThumbnailHeight - 64};
}

Status show_thumbnail_window(shell::App& app, platform::ScreenService& screen) {
  // Destroyed rather than asked to close: a close request may still be pending
  // when the new window is built, and the label would still be taken.
  if (auto old = app.get_window(kThumbnailLabel)) (void)old->destroy();

  auto monitor = screen.toolkit_primary_monitor();
  if (!monitor.ok()) return Err{std::move(monitor).error()};
  if (!*monitor) return Err_text("No monitor found");

  shell::WindowOptions o;
  o.label = kThumbnailLabel;
  o.title = "";
  // Without a compositor the page draws an opaque panel: no RGBA window.
  const bool transparent = app.transparency_available();
  o.url = transparent ? "thumbnail.html" : "thumbnail.html?opaque=1";
  o.size = {kThumbnailWidth, kThumbnailHeight};
  o.position = thumbnail_position(**monitor);
  o.resizable = false;
  o.visible = false;
  o.decorations = false;
  o.shadow = false;
  o.transparent = transparent;
  o.always_on_top = true;
  o.skip_taskbar = true;
  o.focus = false;
  auto window = app.create_window(o);
  if (!window.ok()) return Err{std::move(window).error()};
  return (*window)->show();
}

}  // namespace qv::editor_outputs

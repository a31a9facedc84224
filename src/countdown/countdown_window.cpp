/*
 * Places and opens the countdown window. show_countdown_window checks the continuation's lease,
 * then finds the monitor under the cursor and its scale factor, and builds the window options off
 * the main thread. On the main thread it checks the lease again, closes any existing countdown
 * window and creates the new one. close_countdown_window does its lease check and its close on the
 * main thread.
 */
#include "countdown/countdown_window.h"

#include "overlay/main_thread.h"
#include "screenshot/monitors.h"
#include "screenshot/screen_access.h"

namespace qv::countdown {

// The action is written as its JSON string, such as region, and the ids in their str() form.
std::string countdown_page_url(uint32_t seconds, const capture::CaptureContinuation& c) {
  return "countdown.html?seconds=" + std::to_string(seconds) + "&requestId=" + c.request_id.str() +
         "&sessionId=" + c.session_id.str() + "&action=" + capture::to_json(c.action).get<std::string>();
}

// Only the record with the cursor monitor's id counts. A factor of 0 or NaN fails the > 0 test and
// ends the search, so the primary factor is used, and 1 when there is none.
double countdown_scale_factor(const screenshot::MonitorInfo& cursor_monitor,
                              const Result<std::vector<screenshot::MonitorInfo>>& scaled,
                              const std::optional<double>& primary_factor) {
  if (scaled.ok()) {
    for (const auto& m : *scaled) {
      if (m.id != cursor_monitor.id) continue;
      if (m.scale_factor > 0) return m.scale_factor;
      break;
    }
  }
  return primary_factor.value_or(1.0);
}

shell::LogicalPosition countdown_position(const screenshot::MonitorInfo& m, double s) {
  // Divides by the scale to get logical pixels, then centres the square. For a 2560x1440 monitor
  // at x=1920 with scale 1.5: x = (1706.67 - 200)/2 + 1280 = 2033.33, and y = (960 - 200)/2 = 380.
  return {(m.width / s - kCountdownSide) * 0.5 + m.x / s, (m.height / s - kCountdownSide) * 0.5 + m.y / s};
}

shell::WindowOptions countdown_window_options(const std::string& url, shell::LogicalPosition position) {
  shell::WindowOptions o;
  o.label = kCountdownLabel;
  o.title = "";
  o.url = url;
  o.position = position;
  o.size = {kCountdownSide, kCountdownSide};
  o.resizable = false;
  o.decorations = false;
  o.shadow = false;
  o.transparent = true;
  o.always_on_top = true;
  o.skip_taskbar = true;
  o.focus = true;
  return o;
}

Status show_countdown_window(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator, uint32_t seconds,
                             const capture::CaptureContinuation& continuation) {
  // The lease is checked before any screen work, so a stale continuation fails without querying
  // monitors.
  if (auto lease = capture::continuation_lease(coordinator, continuation); !lease.ok()) return Err{lease.error()};
  auto screen = screenshot::screen_service(app.get());
  if (!screen.ok()) return Err{screen.error()};
  auto monitor = screenshot::monitor_under_cursor(**screen);
  if (!monitor.ok()) return Err{monitor.error()};
  std::optional<double> primary;
  // The primary factor is kept only when the call succeeds and yields a monitor.
  if (auto p = screenshot::primary_monitor(**screen); p.ok() && *p) primary = (*p)->scale_factor;
  double scale = countdown_scale_factor(*monitor, screenshot::list_monitors_with_dpi(**screen), primary);
  auto options = countdown_window_options(countdown_page_url(seconds, continuation), countdown_position(*monitor, scale));

  return overlay::run_on_main_thread_and_wait(*app, [&]() -> Status {
    // The lease is checked again on the main thread, as it may have lapsed while the placement was
    // computed. A failure here leaves any existing window open.
    if (auto lease = capture::continuation_lease(coordinator, continuation); !lease.ok()) return Err{lease.error()};
    // The label allows one countdown window: an old one is closed first. If that close fails, no
    // new window is created.
    if (auto old = app->get_window(kCountdownLabel))
      if (auto s = overlay::close_window(*old); !s.ok()) return s;
    auto built = app->create_window(options);
    if (!built.ok()) return Err{built.error()};
    return {};
  });
}

Result<bool> close_countdown_window(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                                    const capture::CaptureContinuation& continuation) {
  return overlay::run_on_main_thread_and_wait<bool>(*app, [&]() -> Result<bool> {
    if (auto lease = capture::continuation_lease(coordinator, continuation); !lease.ok()) return Err{lease.error()};
    auto window = app->get_window(kCountdownLabel);
    // A missing window is not an error; the result is simply false.
    if (!window) return false;
    if (auto s = overlay::close_window(*window); !s.ok()) return Err{s.error()};
    return true;
  });
}

}  // namespace qv::countdown

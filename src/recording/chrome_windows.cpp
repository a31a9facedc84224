// The recording chrome's commands. Each show replaces its windows: the old
// ones with the same labels go first, then new ones are built at the
// computed place. On X11 nothing can keep a window out of another client's
// screen grab, so the chrome stays out of the frames only by standing
// outside the recorded region.
#include <array>
#include <string>

#include "command/command.h"
#include "overlay/main_thread.h"
#include "recording/chrome_placement.h"
#include "recording/recording_commands.h"
#include "screenshot/monitors.h"
#include "screenshot/screen_access.h"

namespace qv::recording {
namespace {

// Each show closes any window with the same label before creating a new one. Only one toolbar of
// each kind can therefore exist at a time.
constexpr const char* kRecordingToolbar = "recording-toolbar";
constexpr const char* kScrollingToolbar = "scrolling-toolbar";
constexpr std::array<const char*, 4> kBorderLabels = {"recording-border-top", "recording-border-bottom",
                                                      "recording-border-left", "recording-border-right"};

using overlay::close_window_by_label;

// Builds a frameless, fixed-size, always-on-top window that skips the taskbar. It is created
// without focus at the given logical rect.
shell::WindowOptions chrome_options(const std::string& label, const std::string& page, const LogicalRect& rect,
                                    bool transparent) {
  shell::WindowOptions o;
  o.label = label;
  o.url = page;
  o.title = "";
  o.position = rect.position;
  o.size = rect.size;
  o.resizable = false;
  o.maximizable = false;
  o.minimizable = false;
  o.decorations = false;
  o.transparent = transparent;
  o.always_on_top = true;
  o.focus = false;
  o.skip_taskbar = true;
  o.shadow = false;
  o.file_drop = false;
  // Painted on the CPU, as the overlays are: a GL-composited page never
  // reaches the X window's own pixels without a compositor, so the bars
  // and toolbar showed black in screen grabs and their pill got no shape.
  o.accelerated = false;
  return o;
}

// Holds a copy of the chosen monitor together with the scale used to convert the region.
struct Placement {
  screenshot::MonitorInfo monitor;
  double scale = 1.0;
};

// The monitor is picked by the region's centre. If its scale is unusable, the primary monitor's
// scale is tried, and 1.0 is used when there is no primary. For the toolbar, an unusable primary
// scale also falls back to 1.0.
Result<Placement> place(shell::App& app, double cx, double cy, const char* none_text, bool toolbar) {
  auto screen = screenshot::screen_service(&app);
  if (!screen.ok()) return Err{screen.error()};
  auto monitors = screenshot::list_monitors_with_dpi(**screen);
  if (!monitors.ok()) return Err{monitors.error()};
  const auto* chosen = monitor_for_point(*monitors, cx, cy);
  if (!chosen) return Err_text(none_text);
  Placement p{*chosen, chosen->scale_factor};
  if (!usable_scale(p.scale)) {
    auto primary = screenshot::primary_monitor(**screen);
    double factor = primary.ok() && *primary ? (*primary)->scale_factor : 1.0;
    p.scale = toolbar ? (usable_scale(factor) ? factor : 1.0) : factor;
  }
  return p;
}

// Reads the region as doubles and fails on the first missing or invalid field, in the order x, y,
// width, height.
Result<PhysicalRegion> read_float_region(const command::Args& args) {
  auto x = args.get<double>("regionX");
  if (!x.ok()) return Err{x.error()};
  auto y = args.get<double>("regionY");
  if (!y.ok()) return Err{y.error()};
  auto w = args.get<double>("regionWidth");
  if (!w.ok()) return Err{w.error()};
  auto h = args.get<double>("regionHeight");
  if (!h.ok()) return Err{h.error()};
  return PhysicalRegion{*x, *y, *w, *h};
}

// Placement happens before the old toolbar is closed, so a failed placement leaves the existing
// toolbar in place. Only window creation can then fail after the close.
Status show_toolbar(shell::App& app, const char* label, const char* page, double width, const PhysicalRegion& region,
                    double cx, double cy) {
  auto placed = place(app, cx, cy, "No monitor found for recording toolbar", true);
  if (!placed.ok()) return Err{placed.error()};
  close_window_by_label(app, label);
  LogicalRect rect{toolbar_position(placed->monitor, placed->scale, region, width), {width, kToolbarHeight}};
  auto built = app.create_window(chrome_options(label, page, rect, true));
  if (!built.ok()) return Err{built.error()};
  return {};
}

// Maps a Status onto the command answer: null on success, the error text otherwise.
void answer(shell::Request& request, const Status& status) {
  if (status.ok())
    command::answer_null(request);
  else
    command::answer_text_error(request, status.error());
}

}  // namespace

void show_recording_toolbar_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(x, args.get<int32_t>("regionX"));
  QV_ARG(y, args.get<int32_t>("regionY"));
  QV_ARG(w, args.get<uint32_t>("regionWidth"));
  QV_ARG(h, args.get<uint32_t>("regionHeight"));
  // The centre in whole pixels, as the recording's own integer region has it.
  const int64_t cx = int64_t(x) + int64_t(w) / 2, cy = int64_t(y) + int64_t(h) / 2;
  // Example: x=100 and w=5 give cx=102, because the integer division drops the half pixel.
  answer(request, show_toolbar(*request.app, kRecordingToolbar, "recording-toolbar.html", kRecordingToolbarWidth,
                               {double(x), double(y), double(w), double(h)}, double(cx), double(cy)));
}

void show_scrolling_toolbar_arm(shell::Request& request) {
  command::Args args(request);
  // The scrolling region keeps fractions, so its centre is exact, for example 100.5 + 5/2 = 103.
  QV_ARG(region, read_float_region(args));
  answer(request, show_toolbar(*request.app, kScrollingToolbar, "scrolling-toolbar.html", kScrollingToolbarWidth,
                               region, region.x + region.width / 2, region.y + region.height / 2));
}

void show_recording_border_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(region, read_float_region(args));
  shell::App& app = *request.app;
  auto placed = place(app, region.x + region.width / 2, region.y + region.height / 2,
                      "No monitor found for recording border", false);
  if (!placed.ok()) return command::answer_text_error(request, placed.error());
  // All four old bars are closed before any new one is built, so stale and new bars never coexist.
  for (const char* label : kBorderLabels) close_window_by_label(app, label);
  auto rects = border_rects(region, placed->scale);
  for (size_t i = 0; i < kBorderLabels.size(); ++i) {
    auto built = app.create_window(chrome_options(kBorderLabels[i], "recording-border.html", rects[i], false));
    if (!built.ok()) {
      // On a failed bar, the bars already built in this call are closed, so the border is either
      // complete or absent.
      for (size_t k = 0; k < i; ++k) close_window_by_label(app, kBorderLabels[k]);
      return command::answer_text_error(request, "Failed to create recording border window '" +
                                                     std::string(kBorderLabels[i]) + "': " + built.error());
    }
  }
  command::answer_null(request);
}

void close_recording_toolbar_arm(shell::Request& request) {
  // Closing an absent toolbar is not treated as an error; the command always answers null.
  close_window_by_label(*request.app, kRecordingToolbar);
  command::answer_null(request);
}

void close_scrolling_toolbar_arm(shell::Request& request) {
  close_window_by_label(*request.app, kScrollingToolbar);
  command::answer_null(request);
}

void close_recording_border_arm(shell::Request& request) {
  // Closes all four bars regardless of which of them exist.
  for (const char* label : kBorderLabels) close_window_by_label(*request.app, label);
  command::answer_null(request);
}

}  // namespace qv::recording

/*
 * Reads GDK's monitor list on the thread that runs the default main context and hands it to a
 * caller on any thread. read_gdk_monitors queues answer_on_main on that context; the callback
 * calls read_now, which converts each GdkMonitor with from_gdk and picks the primary, then stores
 * the result in the shared Pending under its mutex and wakes the waiter. The caller's reference
 * and the one handed to GLib each keep Pending alive, so a callback that runs after the caller
 * gave up still writes into live memory. free_pending drops GLib's reference once the source is
 * done.
 */
#include "platform/x11/screen_gdk_monitors.h"

#include <gdk/gdk.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace qv::platform::x11 {
namespace {

// finished is the wait predicate and is set together with answer under mutex, so a spurious
// wake-up or a notify that comes before the wait cannot be missed.
struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<GdkMonitors> answer;
  bool finished = false;
};

// Scales GDK's logical rectangle by the monitor's integer scale factor: a 1280x720 logical monitor
// at (1280, 0) with scale 2 becomes 2560x1440 at (2560, 0). A monitor without a model leaves
// out.name as constructed.
ToolkitMonitor from_gdk(GdkMonitor* m) {
  GdkRectangle g;
  gdk_monitor_get_geometry(m, &g);
  int scale = gdk_monitor_get_scale_factor(m);
  ToolkitMonitor out;
  if (const char* model = gdk_monitor_get_model(m)) out.name = model;
  // GDK's geometry is logical; the physical one is scaled back up.
  out.x = g.x * scale;
  out.y = g.y * scale;
  out.width = uint32_t(g.width * scale);
  out.height = uint32_t(g.height * scale);
  out.scale_factor = scale;
  return out;
}

GdkMonitors read_now() {
  GdkMonitors out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  GdkMonitor* at_origin = nullptr;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    if (!m) continue;
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    // The first monitor whose logical rectangle contains (0, 0) becomes the primary: x=-1920 with
    // width 1920 ends at 0 and does not count, while x=0 with width 1920 does.
    if (!at_origin && g.x <= 0 && g.y <= 0 && g.x + g.width > 0 && g.y + g.height > 0) at_origin = m;
    out.monitors.push_back(from_gdk(m));
  }
  // Falls back to GDK's primary, then to the first listed monitor; with no display or no monitors,
  // primary stays empty.
  GdkMonitor* primary = at_origin ? at_origin : gdk_display_get_primary_monitor(display);
  if (primary)
    out.primary = from_gdk(primary);
  else if (!out.monitors.empty())
    out.primary = out.monitors.front();
  return out;
}

gboolean answer_on_main(gpointer data) {
  auto* pending = static_cast<std::shared_ptr<Pending>*>(data);
  GdkMonitors answer = read_now();
  {
    std::lock_guard lock((*pending)->mutex);
    (*pending)->answer = std::move(answer);
    (*pending)->finished = true;
  }
  (*pending)->done.notify_all();
  // G_SOURCE_REMOVE makes this a one-shot source, so the list is read once per request.
  return G_SOURCE_REMOVE;
}

void free_pending(gpointer data) { delete static_cast<std::shared_ptr<Pending>*>(data); }

}  // namespace

std::optional<GdkMonitors> read_gdk_monitors(std::chrono::milliseconds wait) {
  auto pending = std::make_shared<Pending>();
  // Runs at once when this thread owns (or can take) the main context,
  // otherwise on the main loop's next iteration.
  g_main_context_invoke_full(nullptr, G_PRIORITY_HIGH, answer_on_main, new std::shared_ptr<Pending>(pending),
                             free_pending);
  std::unique_lock lock(pending->mutex);
  // On timeout the result is nullopt even if the callback fills answer later; the copy of pending
  // held by GLib keeps the struct alive until then.
  if (!pending->done.wait_for(lock, wait, [&] { return pending->finished; })) return std::nullopt;
  return std::move(pending->answer);
}

}  // namespace qv::platform::x11

/*
 * Captures one window's own contents through Composite. capture redirects the window off screen,
 * names its backing pixmap, reads it with the shared PixelReader, then undoes the redirection.
 * With no compositing manager the pixmap is new and must first be painted, so capture waits: by
 * Damage events through wait_for_repaint when Damage is available, else for the full wait_.limit.
 * mutex_ serialises whole captures.
 */
#include "platform/x11/screen_x11_window_capture.h"

#include <xcb/composite.h>
#include <xcb/damage.h>

#include <thread>

namespace qv::platform::x11 {

WindowCapturer::WindowCapturer(std::shared_ptr<Connection> connection, std::shared_ptr<PixelReader> pixels,
                               RepaintWait wait)
    : connection_(std::move(connection)), pixels_(std::move(pixels)), wait_(wait) {
  xcb_connection_t* c = connection_->get();
  // Each extension must be told the version we speak before its first use.
  if (auto* ext = xcb_get_extension_data(c, &xcb_composite_id); ext && ext->present) {
    auto v = reply<xcb_composite_query_version_reply_t>(c, xcb_composite_query_version(c, 0, 4),
                                                         xcb_composite_query_version_reply);
    // NameWindowPixmap first appears in Composite 0.2; the client announces 0.4 and accepts any
    // reply of 0.2 or later.
    composite_ = v.ok() && ((*v)->major_version > 0 || (*v)->minor_version >= 2);
  }
  if (auto* ext = xcb_get_extension_data(c, &xcb_damage_id); ext && ext->present) {
    auto v = reply<xcb_damage_query_version_reply_t>(c, xcb_damage_query_version(c, 1, 1),
                                                      xcb_damage_query_version_reply);
    damage_ = v.ok();
    // Damage events are numbered from the extension's first_event; wait_for_repaint matches this
    // code.
    damage_event_ = ext->first_event + XCB_DAMAGE_NOTIFY;
  }
}

Status WindowCapturer::wait_for_repaint(uint32_t damage) {
  using clock = std::chrono::steady_clock;
  xcb_connection_t* c = connection_->get();
  auto start = clock::now();
  auto last = start;
  bool seen = false;
  while (true) {
    xcb_flush(c);
    // Every queued event is drained and freed, but only a DamageNotify for this damage object
    // counts; the top bit, which marks a SendEvent, is masked off.
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
      if ((ev->response_type & 0x7f) == damage_event_ &&
          reinterpret_cast<xcb_damage_notify_event_t*>(ev)->damage == damage) {
        seen = true;
        last = clock::now();
        // Re-arm: the next drawing reports again.
        xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
      }
      std::free(ev);
    }
    if (connection_->broken()) return Err_text("X display connection failed");
    auto now = clock::now();
    // The wait ends once wait_.quiet has passed since the last damage, or wait_.limit since the
    // start even if nothing came; both end with success.
    if (seen && now - last >= wait_.quiet) return {};
    if (now - start >= wait_.limit) return {};
    // Polls every 2 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

Result<image::RgbaImage> WindowCapturer::capture(xcb_window_t window) {
  if (!composite_) return Err_text("The X server has no Composite extension");
  xcb_connection_t* c = connection_->get();
  auto geometry = reply<xcb_get_geometry_reply_t>(c, xcb_get_geometry(c, window), xcb_get_geometry_reply);
  if (!geometry.ok()) return Err{geometry.error()};
  // Depth and size come from the window itself, so the capture is the whole window at its own
  // depth.
  uint8_t depth = (*geometry)->depth;
  uint16_t width = (*geometry)->width, height = (*geometry)->height;

  std::lock_guard lock(mutex_);
  // With a compositing manager the window already has a current off-screen
  // pixmap; only a redirection of our own needs the repaint wait.
  bool fresh = !connection_->compositor_running();
  uint32_t damage = 0;
  // The damage object is created before the redirect so the repaint that redirection triggers is
  // reported; if creation fails, damage stays 0 and a fixed sleep is used instead.
  if (fresh && damage_) {
    damage = xcb_generate_id(c);
    if (!check(c, xcb_damage_create_checked(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY)).ok()) damage = 0;
  }
  auto cleanup_damage = [&] {
    if (damage) xcb_damage_destroy(c, damage);
  };
  // Automatic redirection keeps the server drawing the window on screen while its contents also go
  // to the off-screen pixmap.
  auto redirected = check(c, xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
  if (!redirected.ok()) {
    cleanup_damage();
    return Err{redirected.error()};
  }
  xcb_pixmap_t pixmap = xcb_generate_id(c);
  auto named = check(c, xcb_composite_name_window_pixmap_checked(c, window, pixmap));
  // A placeholder only; both branches below overwrite it.
  Result<image::RgbaImage> out = Err_text("");
  if (!named.ok()) {
    out = Err{named.error()};
  } else {
    if (fresh) {
      // The wait's outcome is discarded and the pixmap is read regardless.
      if (damage)
        (void)wait_for_repaint(damage);
      else
        std::this_thread::sleep_for(wait_.limit);
    }
    out = pixels_->read(pixmap, depth, 0, 0, width, height);
    xcb_free_pixmap(c, pixmap);
  }
  // Runs on every path after a successful redirect; these requests are unchecked, and the flush
  // sends them before returning.
  xcb_composite_unredirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  cleanup_damage();
  xcb_flush(c);
  return out;
}

}  // namespace qv::platform::x11

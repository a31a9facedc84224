/*
 * Implements the ScreenService over one shared XCB connection and passes each query to a helper:
 * list_monitors, list_windows, PixelReader for root captures, WindowCapturer for single windows,
 * AppNames for names, and GDK or the option callbacks for toolkit monitors. make_x11_screen opens
 * the connection and wraps it. The PixelReader is shared with the WindowCapturer, so both kinds of
 * capture reuse one shared-memory segment.
 */
#include "platform/x11/screen_x11.h"

#include <unistd.h>
#include <xcb/randr.h>

#include <limits>
#include <thread>

#include "platform/x11/screen_gdk_monitors.h"
#include "platform/x11/screen_x11_app_name.h"
#include "platform/x11/screen_x11_connection.h"
#include "platform/x11/screen_x11_monitors.h"
#include "platform/x11/screen_x11_pixels.h"
#include "platform/x11/screen_x11_window_capture.h"
#include "platform/x11/screen_x11_windows.h"

namespace qv::platform {
namespace {

using namespace x11;

// One frame at 60 Hz, 1/60 s rounded to microseconds.
constexpr auto kOneFrame = std::chrono::microseconds(16667);

class X11Screen final : public ScreenService {
 public:
  // The initialisers use conn_ after it has been moved in, which relies on conn_ being declared
  // before pixels_ and windows_capture_.
  X11Screen(std::shared_ptr<Connection> conn, X11ScreenOptions options)
      : conn_(std::move(conn)),
        options_(std::move(options)),
        pixels_(std::make_shared<PixelReader>(conn_)),
        windows_capture_(conn_, pixels_) {}

  Result<std::vector<ScreenMonitor>> monitors() override { return list_monitors(*conn_); }

  std::vector<ToolkitMonitor> toolkit_monitors() override {
    // A set option replaces the GDK query entirely; when GDK does not answer in time, the list is
    // empty.
    if (options_.toolkit_monitors) return options_.toolkit_monitors();
    auto gdk = read_gdk_monitors();
    return gdk ? gdk->monitors : std::vector<ToolkitMonitor>{};
  }

  Result<std::optional<ToolkitMonitor>> toolkit_primary_monitor() override {
    if (options_.toolkit_primary) return options_.toolkit_primary();
    auto gdk = read_gdk_monitors();
    // Unlike toolkit_monitors, a timeout is an error here; an answer with no monitors yields an
    // empty optional instead.
    if (!gdk) return Err_text("The toolkit did not answer");
    return gdk->primary;
  }

  // Rejects any rectangle not inside the root: x=1900 with width=100 on a 1920-wide root gives
  // 2000 > 1920. The sums are done in 64 bits so a huge width cannot wrap, and after this check
  // the narrowing casts below cannot lose bits.
  Result<image::RgbaImage> capture(const ScreenRect& rect) override {
    const xcb_screen_t* s = conn_->screen();
    // The root's own size bounds every capture (and keeps to X's 16-bit sizes).
    if (rect.x < 0 || rect.y < 0 || int64_t(rect.x) + rect.width > s->width_in_pixels ||
        int64_t(rect.y) + rect.height > s->height_in_pixels)
      return Err_text("Capture area " + std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                      std::to_string(rect.x) + "+" + std::to_string(rect.y) + " lies outside the screen");
    // A broken connection fails here rather than inside the pixel reader.
    if (conn_->broken()) return Err_text("X display connection failed");
    return pixels_->read(conn_->root(), s->root_depth, int16_t(rect.x), int16_t(rect.y), uint16_t(rect.width),
                         uint16_t(rect.height));
  }

  Result<CursorPosition> cursor_position() override {
    xcb_connection_t* c = conn_->get();
    auto r = reply<xcb_query_pointer_reply_t>(c, xcb_query_pointer(c, conn_->root()), xcb_query_pointer_reply);
    if (!r.ok()) return Err{r.error()};
    // The coordinates are relative to the root window of this connection's screen.
    return CursorPosition{(*r)->root_x, (*r)->root_y};
  }

  Result<std::vector<ScreenWindow>> windows() override { return list_windows(*conn_); }

  Result<image::RgbaImage> capture_window(uint32_t id) override { return windows_capture_.capture(id); }

  std::string app_name(const ScreenWindow& window) override {
    // A window without a known owner process gets an empty name without any lookup.
    return window.pid ? app_names_.lookup(*window.pid, window.class_name) : std::string();
  }

  int64_t own_process_id() const override { return getpid(); }

  // The round trip makes the server handle every request sent so far; a running compositor is then
  // given one frame to repaint its output before the caller reads pixels.
  void flush_compositor() override {
    conn_->sync();
    if (conn_->compositor_running()) std::this_thread::sleep_for(kOneFrame);
  }

 private:
  std::shared_ptr<Connection> conn_;
  X11ScreenOptions options_;
  std::shared_ptr<PixelReader> pixels_;
  WindowCapturer windows_capture_;
  AppNames app_names_;
};

}  // namespace

// A failed open is passed on as the error; otherwise the service and its helpers share ownership
// of the connection.
Result<std::shared_ptr<ScreenService>> make_x11_screen(X11ScreenOptions options) {
  auto conn = Connection::open(options.display);
  if (!conn.ok()) return Err{conn.error()};
  return std::shared_ptr<ScreenService>(std::make_shared<X11Screen>(std::move(*conn), std::move(options)));
}

}  // namespace qv::platform

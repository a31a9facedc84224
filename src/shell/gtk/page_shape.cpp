#include "shell/gtk/page_shape.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace qv::shell::gtk {
namespace {

// A page's translucent panel (a dark box at a third of full opacity) belongs
// to the shape; the faint edge of a drop shadow does not, as it would show
// as solid black.
constexpr uint8_t kMinAlpha = 64;

struct Run {
  int x0, x1;
  bool operator==(const Run&) const = default;
};

}  // namespace

// Equal consecutive rows become one rectangle, so a large opaque picture is
// a handful of rectangles, not one per row.
cairo_region_t* opaque_region(cairo_surface_t* surface) {
  cairo_region_t* region = cairo_region_create();
  cairo_surface_flush(surface);
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return region;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(surface, &sx, &sy);
  std::vector<Run> band, row;
  int band_top = 0;
  auto flush = [&](int bottom) {
    for (const Run& r : band) {
      const int x = int(std::floor(r.x0 / sx)), y = int(std::floor(band_top / sy));
      cairo_rectangle_int_t rect{x, y, int(std::ceil(r.x1 / sx)) - x, int(std::ceil(bottom / sy)) - y};
      cairo_region_union_rectangle(region, &rect);
    }
  };
  for (int y = 0; y < height; ++y) {
    const auto* px = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    row.clear();
    for (int x = 0; x < width;) {
      if ((px[x] >> 24) < kMinAlpha) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && (px[x] >> 24) >= kMinAlpha) ++x;
      row.push_back({start, x});
    }
    if (row != band) {
      flush(y);
      band.swap(row);
      band_top = y;
    }
  }
  flush(height);
  return region;
}

PageShape::PageShape(GtkWidget* window, WebKitWebView* view)
    : window_(window), view_(view), screen_(gtk_widget_get_screen(window)), cancel_(g_cancellable_new()) {
  g_signal_connect(screen_, "composited-changed", G_CALLBACK(on_composited_changed), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button_release), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(on_map), this);
}

PageShape::~PageShape() {
  // A snapshot still on its way ends with "cancelled" and never touches us.
  g_cancellable_cancel(cancel_);
  g_object_unref(cancel_);
  if (timer_) g_source_remove(timer_);
  g_signal_handlers_disconnect_by_data(screen_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
}

void PageShape::refresh_after(guint delay_ms) {
  if (timer_) g_source_remove(timer_);
  timer_ = g_timeout_add(delay_ms, on_timer, this);
}

void PageShape::page_loaded() {
  follow_up_ = true;
  refresh_after(100);
}

gboolean PageShape::on_timer(gpointer data) {
  auto* self = static_cast<PageShape*>(data);
  self->timer_ = 0;
  if (self->follow_up_) {
    self->follow_up_ = false;
    self->timer_ = g_timeout_add(600, on_timer, self);
  }
  if (gdk_screen_is_composited(self->screen_)) {
    if (self->shaped_) gtk_widget_shape_combine_region(self->window_, nullptr);
    self->shaped_ = false;
  } else {
    webkit_web_view_get_snapshot(self->view_, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND, self->cancel_, on_snapshot, self);
  }
  return G_SOURCE_REMOVE;
}

void PageShape::on_snapshot(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!surface) {
    // Cancelled means the window is gone; any other failure keeps the last shape.
    g_clear_error(&error);
    return;
  }
  static_cast<PageShape*>(data)->apply(surface);
  cairo_surface_destroy(surface);
}

void PageShape::apply(cairo_surface_t* snapshot) {
  cairo_region_t* painted = opaque_region(snapshot);
  // Nothing painted yet: an empty shape would make the window vanish.
  if (!cairo_region_is_empty(painted) && !gdk_screen_is_composited(screen_)) {
    gtk_widget_shape_combine_region(window_, painted);
    shaped_ = true;
  }
  cairo_region_destroy(painted);
}

void PageShape::on_composited_changed(GdkScreen*, gpointer data) { static_cast<PageShape*>(data)->refresh_after(0); }

gboolean PageShape::on_button_release(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<PageShape*>(data)->refresh_after(150);
  return FALSE;
}

gboolean PageShape::on_map(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<PageShape*>(data)->refresh_after(50);
  return FALSE;
}

}  // namespace qv::shell::gtk

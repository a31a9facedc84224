#pragma once
// Without a compositor the clear pixels of an RGBA window show black. A
// transparent window therefore takes its X Shape from what its page painted:
// the opaque pixels of a snapshot, taken again after a load, a resize and a
// click (which may open or close a part of the page). With a compositor the
// window keeps its full shape and the page's own alpha.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qv::shell::gtk {

// The pixels of an ARGB32 surface opaque enough to belong to the shape, in the
// surface's logical coordinates (its device scale divided out). Caller frees.
cairo_region_t* opaque_region(cairo_surface_t* surface);

class PageShape {
 public:
  // Main thread; both widgets must outlive this object.
  PageShape(GtkWidget* window, WebKitWebView* view);
  ~PageShape();
  PageShape(const PageShape&) = delete;
  PageShape& operator=(const PageShape&) = delete;

  // Takes a new shape after `delay_ms`; a pending request is replaced.
  void refresh_after(guint delay_ms);
  // Shapes after the first paint, and once more after an entry animation.
  void page_loaded();

 private:
  static gboolean on_timer(gpointer self);
  static void on_snapshot(GObject* view, GAsyncResult* result, gpointer self);
  static void on_composited_changed(GdkScreen*, gpointer self);
  static gboolean on_button_release(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_map(GtkWidget*, GdkEvent*, gpointer self);
  void apply(cairo_surface_t* snapshot);

  GtkWidget* window_;
  WebKitWebView* view_;
  GdkScreen* screen_;
  GCancellable* cancel_;
  guint timer_ = 0;
  bool shaped_ = false;
  bool follow_up_ = false;
};

}  // namespace qv::shell::gtk

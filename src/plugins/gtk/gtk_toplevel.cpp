/*
 * Finds the GtkWindow behind a shell window by looking up its X11 id in GDK and climbing from the
 * widget that owns it to its toplevel; any missing step gives nullptr.
 */
#include "plugins/gtk/gtk_toplevel.h"

#include "shell/app.h"
// Xlib after our headers: it defines the macro Status.
#include <gdk/gdkx.h>

namespace qv::plugins {

GtkWindow* gtk_toplevel(shell::Window& window) {
  auto xid = window.native_handle();
  GdkDisplay* display = gdk_display_get_default();
  // A window without an X11 id, or a display that is not X11, gives nullptr.
  if (!xid || !display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  GdkWindow* gdk_window = gdk_x11_window_lookup_for_display(display, static_cast<::Window>(*xid));
  if (!gdk_window) return nullptr;
  gpointer widget = nullptr;
  gdk_window_get_user_data(gdk_window, &widget);
  if (!widget || !GTK_IS_WIDGET(widget)) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(widget));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

GtkWindow* gtk_toplevel(shell::App& app, const std::string& label) {
  // An empty label means the caller has no window to use as a parent.
  if (label.empty()) return nullptr;
  auto window = app.get_window(label);
  return window ? gtk_toplevel(*window) : nullptr;
}

}  // namespace qv::plugins

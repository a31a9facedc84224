// Moving a window with the pointer and the application's light or dark theme.
#include "plugins/gtk/gtk_plugins.h"
#include "plugins/gtk/gtk_toplevel.h"
#include "shell/window.h"

namespace qv::plugins {
namespace {

// Each drag first resolves the shell window to its GtkWindow and fails with "not shown" when there
// is none. Drags start at the pointer's current screen position with the primary button.
class GtkWindowExtras final : public WindowExtras {
 public:
  Status start_dragging(shell::Window& window) override {
    GtkWindow* top = gtk_toplevel(window);
    if (!top) return Err{"Window " + window.label() + " is not shown"};
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(top));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    if (!pointer) return Err{std::string("No pointer to drag with")};
    gint x = 0, y = 0;
    // The position is in screen coordinates, which is what begin_move_drag expects.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // Works with and without a window manager: GDK moves the window itself
    // when none supports _NET_WM_MOVERESIZE.
    gtk_window_begin_move_drag(top, GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
    return {};
  }

  Status start_resize_dragging(shell::Window& window, const std::string& direction) override {
    // Names must match exactly, case included, so "northEast" is rejected as unknown.
    static const std::pair<const char*, GdkWindowEdge> kEdges[] = {
        {"North", GDK_WINDOW_EDGE_NORTH},         {"South", GDK_WINDOW_EDGE_SOUTH},
        {"East", GDK_WINDOW_EDGE_EAST},           {"West", GDK_WINDOW_EDGE_WEST},
        {"NorthEast", GDK_WINDOW_EDGE_NORTH_EAST}, {"NorthWest", GDK_WINDOW_EDGE_NORTH_WEST},
        {"SouthEast", GDK_WINDOW_EDGE_SOUTH_EAST}, {"SouthWest", GDK_WINDOW_EDGE_SOUTH_WEST},
    };
    const GdkWindowEdge* edge = nullptr;
    // Names are unique, so at most one entry matches even without a break.
    for (const auto& [name, value] : kEdges)
      if (direction == name) edge = &value;
    if (!edge) return Err{"Unknown resize direction \"" + direction + "\""};
    GtkWindow* top = gtk_toplevel(window);
    if (!top) return Err{"Window " + window.label() + " is not shown"};
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(top))));
    if (!pointer) return Err{std::string("No pointer to drag with")};
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_resize_drag(top, *edge, GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
    return {};
  }

  Status set_theme(const std::optional<std::string>& theme) override {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return Err{std::string("No display: the theme cannot be set")};
    // The preference as found on the first call is kept before anything is changed, so a later
    // call with no theme restores it.
    if (!system_dark_) {
      gboolean dark = FALSE;
      g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
      system_dark_ = dark != FALSE;
    }
    // "dark" gives dark; "light" or any other string gives light; no theme gives the remembered
    // value.
    bool dark = theme ? *theme == "dark" : *system_dark_;
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
    return {};
  }

 private:
  std::optional<bool> system_dark_;  // the value before the pages set one
};

}  // namespace

std::shared_ptr<WindowExtras> gtk_window_extras() { return std::make_shared<GtkWindowExtras>(); }

}  // namespace qv::plugins

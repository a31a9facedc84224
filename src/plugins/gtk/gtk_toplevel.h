#pragma once
#include <gtk/gtk.h>

#include <string>

namespace qv::shell {
class App;
class Window;
}  // namespace qv::shell

namespace qv::plugins {

// Our own GtkWindow behind a shell window (found through its X11 id), or
// nullptr. Main thread only.
GtkWindow* gtk_toplevel(shell::Window& window);
GtkWindow* gtk_toplevel(shell::App& app, const std::string& label);

}  // namespace qv::plugins

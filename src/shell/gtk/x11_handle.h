#pragma once
// The X11 id of a realised GDK window. Kept apart: Xlib's macros (Status,
// None, Bool) collide with our names.
#include <gdk/gdk.h>

#include <cstdint>
#include <optional>

namespace qv::shell::gtk {
std::optional<uint64_t> x11_window_id(GdkWindow* window);
}

#pragma once
// The real shell: GTK 3 windows with WebKitGTK 4.1 views on X11. Build and run
// it on the process's main thread.
#include <memory>

#include "shell/builder.h"

namespace qv::shell {
// The start of the build error when X cannot be reached; the display's name
// follows.
inline constexpr const char* kCannotOpenDisplay = "cannot open display";

// argc/argv: the process's command line, kept for the restart. Without them
// /proc/self/cmdline is used.
std::unique_ptr<Backend> make_gtk_backend(int argc = 0, char** argv = nullptr);
}  // namespace qv::shell

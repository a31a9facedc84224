#pragma once
// Visibility of the main window: hidden at start, shown once the page is
// ready (unless start-minimized is stored), hidden to the tray on close.

#include "base/result.h"
#include "shell/app.h"
#include "shell/request.h"
#include "shell/window.h"

namespace qv::app {

inline constexpr const char* kMainWindowNotFound = "Main window not found";

// The declared main window: 1200x800, at least 800x600, centred, hidden,
// painted on the CPU.
shell::WindowOptions main_window_options();

Status hide_main_window(shell::Window& main);
// Unminimize (failure ignored), show, focus.
Status show_main_window(shell::App& app);
// Show, unminimize and focus, every failure ignored (tray and second launch).
void reveal_main_window(shell::App& app);

// Command arms (synchronous).
void hide_window_arm(shell::Request& request);
void show_window_arm(shell::Request& request);
void mark_main_window_ready_arm(shell::Request& request);
void hide_to_tray_arm(shell::Request& request);
void set_close_to_tray_arm(shell::Request& request);

}  // namespace qv::app

#pragma once
// Forcing the overlays above every other window, each exactly on its monitor,
// and handing the keyboard to one of them. Diagnostics keep the "[win32_focus] "
// prefix that support reports search for.

#include <optional>
#include <string>
#include <vector>

#include "screenshot/overlay_capture.h"
#include "shell/app.h"

namespace qv::overlay {

// Main thread: topmost, then back onto the monitor's rectangle.
void raise_overlay(uint64_t handle, const std::optional<screenshot::OverlayMonitorGeometry>& monitor);

// Any thread: the steps run on the main thread.
void force_foreground_window(shell::App& app, const std::vector<std::string>& labels, const std::string& target);

}  // namespace qv::overlay

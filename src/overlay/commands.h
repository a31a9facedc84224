/*
 * Declares the command arms of the region overlays; each takes the whole shell::Request, reads its
 * own arguments from it and answers through its responder.
 */
#pragma once
// Command arms of the region overlays.

#include "shell/request.h"

namespace qv::overlay {

void show_overlay_window_all_monitors_arm(shell::Request& request);
void show_overlay_window_on_monitor_arm(shell::Request& request);
void close_overlay_window_arm(shell::Request& request);
void close_overlay_capture_arm(shell::Request& request);
void get_overlay_monitor_for_window_arm(shell::Request& request);
void get_overlay_capture_continuation_arm(shell::Request& request);
// Take, get and clear share one argument set: the calling window, windowLabel and continuation.
void take_screenshot_data_arm(shell::Request& request);
void get_screenshot_data_arm(shell::Request& request);
void clear_screenshot_data_arm(shell::Request& request);
void promote_overlay_to_quick_markup_arm(shell::Request& request);

}  // namespace qv::overlay

#pragma once
// Commands whose arms the dispatcher holds itself: the user's folders, fixed
// platform answers, the monitor under the cursor and an overlay's frozen image.

#include "shell/request.h"

namespace qv::app {

inline constexpr const char* kPicturesSubfolder = "Quorvane";

void get_desktop_dir_arm(shell::Request& request);
void get_pictures_dir_arm(shell::Request& request);
void is_wayland_session_arm(shell::Request& request);

// Frozen image of an overlay window (caller window, windowLabel, continuation).
void take_screenshot_data_arm(shell::Request& request);
void get_screenshot_data_arm(shell::Request& request);
void clear_screenshot_data_arm(shell::Request& request);

}  // namespace qv::app

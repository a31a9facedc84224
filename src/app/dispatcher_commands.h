#pragma once
// Commands whose arms the dispatcher holds itself: the user's folders, fixed
// platform answers, and the monitor under the cursor.

#include "shell/request.h"

namespace qv::app {

inline constexpr const char* kPicturesSubfolder = "Quorvane";

void get_desktop_dir_arm(shell::Request& request);
void get_pictures_dir_arm(shell::Request& request);
void is_wayland_session_arm(shell::Request& request);

}  // namespace qv::app

#pragma once
#include <memory>

#include "platform/shortcuts.h"

namespace qv::platform {

// Passive key grabs on the root window of GDK's X display. Needs GTK to be
// initialised; connects to the display on first use.
std::shared_ptr<ShortcutService> make_x11_shortcut_service();

}  // namespace qv::platform

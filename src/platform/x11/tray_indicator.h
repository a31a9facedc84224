#pragma once
#include <memory>

#include "platform/tray.h"

namespace qv::platform {

// StatusNotifierItem through libayatana-appindicator3, with our own XEmbed
// icon when no watcher is on the session bus. Needs GTK to be initialised.
// Sweeps icon files that crashed runs left in the private folder.
std::shared_ptr<TrayService> make_x11_tray_service();

// After the GTK loop has ended: tray calls from other threads fail instead of
// waiting for a loop that will not run again.
void end_x11_tray_main_calls();

}  // namespace qv::platform

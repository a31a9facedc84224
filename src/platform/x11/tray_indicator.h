#pragma once
#include <memory>

#include "platform/tray.h"

namespace qv::platform {

// StatusNotifierItem through libayatana-appindicator3, with our own XEmbed
// icon when no watcher is on the session bus. Needs GTK to be initialised.
std::shared_ptr<TrayService> make_x11_tray_service();

}  // namespace qv::platform

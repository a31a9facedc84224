#pragma once
// Small helpers over GLib/GIO shared by the desktop services.
#include <gio/gio.h>

#include <string>

#include "base/result.h"

namespace qv::plugins {

// The session bus (a new reference), or why there is none.
Result<GDBusConnection*> session_bus();

// The message of a GError, which is freed.
std::string take_error(GError* error);

// Text made valid UTF-8 (invalid bytes replaced), as D-Bus strings must be.
std::string valid_utf8(const std::string& text);

}  // namespace qv::plugins

#pragma once
// The tray icon embedded in the executable: a 32x32 RGBA PNG.

#include <cstdint>
#include <span>

#include "base/result.h"
#include "platform/tray.h"

namespace qv::tray {

std::span<const uint8_t> embedded_tray_icon_png();

// Decodes a PNG to 8-bit RGBA; the error is the decoder's message.
Result<platform::TrayIconImage> decode_tray_icon(std::span<const uint8_t> png);

}  // namespace qv::tray

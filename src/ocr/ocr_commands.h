#pragma once
// Native text recognition as the pages may ask for it. There is no native
// engine on this platform: the pages run their own and never call these, but
// a page that asks gets a definite answer.

#include "shell/request.h"

namespace qv::ocr {

inline constexpr const char* kNativeOcrUnavailable = "Native OCR not available on this platform";

// {} -> {available: false, engine: "none", platform: "windows"}
void ocr_get_info_arm(shell::Request& request);
// {imageBase64: text} -> always refused with kNativeOcrUnavailable.
void ocr_scan_image_arm(shell::Request& request);

}  // namespace qv::ocr

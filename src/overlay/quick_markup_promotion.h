#pragma once
// A markup capture's overlay becomes its quick-markup window: the frozen image
// and the crop go into the session, the other overlays close, and the promoted
// one keeps the keyboard while the editor runs in it.

#include <string>
#include <vector>

#include "base/result.h"
#include "capture/session/capture_coordinator.h"
#include "shell/app.h"

namespace qv::overlay {

struct DecodedOverlayPng {
  std::vector<uint8_t> png;
  uint32_t width = 0;
  uint32_t height = 0;
};

// "data:image/png;base64,…" → the PNG file with its pixel size.
Result<DecodedOverlayPng> decode_overlay_png_data_url(std::string_view data_url);

// Main thread only.
Status focus_promoted_overlay(shell::App& app, const std::string& label, const std::vector<std::string>& others);

Result<capture::QuickMarkupSessionView> promote_overlay_to_quick_markup(const shell::AppPtr& app,
                                                                       capture::CaptureCoordinator& coordinator,
                                                                       const std::string& caller,
                                                                       const Uuid& session_id,
                                                                       const std::string& window_label,
                                                                       const capture::PixelRect& crop);

}  // namespace qv::overlay

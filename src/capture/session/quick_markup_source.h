#pragma once
// Turning a markup capture's selection into its quick-markup source: the
// frozen image with the crop, owned by the overlay window that was promoted.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/session/capture_coordinator.h"

namespace qv::capture {

struct QuickMarkupInstall {
  std::vector<uint8_t> png;  // the PNG file, not pixels
  SourceBounds source_bounds;
  std::optional<PixelRect> crop;
  std::optional<std::string> window_label;
  std::optional<std::string> lease_window_label;
};

// Whether the crop lies wholly inside the bounds; a whole-image crop does.
bool crop_fits(const PixelRect& crop, const SourceBounds& bounds);

// On a locked coordinator: checks the continuation of the promoted overlay
// against the session, then moves the session to Annotating with the new
// source and answers a copy of it.
CaptureResult<QuickMarkupState> install_quick_markup_source(CoordinatorState& state,
                                                            const CaptureContinuation& continuation,
                                                            QuickMarkupInstall install);

QuickMarkupSessionView session_view_of(QuickMarkupState source);

}  // namespace qv::capture

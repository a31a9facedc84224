#pragma once
// Following the overlay pages until each reports its frozen image on screen
// ("overlay-window-ready"), then forcing the overlays to the front; after 5
// seconds the fix-up runs anyway. A window counts once however often it
// reports, and only a report sent by the window it names is accepted.

#include <optional>
#include <string>
#include <vector>

#include "overlay/overlay_registries.h"
#include "screenshot/overlay_capture.h"
#include "shell/app.h"

namespace qv::overlay {

struct OverlayReadyPayload {
  std::string window_label;
  CaptureContinuation continuation;
};

// {windowLabel, continuation} with any key order and extra keys skipped, or
// the array [windowLabel, continuation]; nothing otherwise.
std::optional<OverlayReadyPayload> read_overlay_ready_payload(const Json& payload);

// Registers the listener and the focus timeout and returns at once.
Status await_overlay_ready(shell::App& app, uint64_t generation,
                           const std::vector<screenshot::OverlayMonitorCapture>& records,
                           const std::vector<std::string>& labels, const CaptureContinuation& continuation);

}  // namespace qv::overlay

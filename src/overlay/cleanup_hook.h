#pragma once
// The overlays' part of ending a capture session: the capture clean-up stops a
// running start-up and drops every frozen screenshot through this hook.

#include <memory>

#include "capture/cleanup/cleanup_context.h"

namespace qv::overlay {

std::shared_ptr<capture::OverlayCleanup> make_overlay_cleanup();

}  // namespace qv::overlay

#pragma once
// Starting region selection: on every monitor (one overlay window each) or on
// one chosen monitor. A start-up takes a new value of the start-up generation;
// once anything moves the generation on, each later step of it fails with
// "Capture overlay startup was cancelled" and touches no window.

#include <cstdint>

#include "capture/session/capture_coordinator.h"
#include "overlay/overlay_registries.h"
#include "shell/app.h"

namespace qv::overlay {

// Checks the continuation against the active session, then advances the
// generation and answers the new value.
Result<uint64_t> begin_overlay_startup(capture::CaptureCoordinator& coordinator, const CaptureContinuation& c);

// Main thread: hides "main" while the start-up is current.
Status hide_main_window_for_overlay(shell::App& app, uint64_t generation);

Status show_overlay_window_all_monitors(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                                        const CaptureContinuation& continuation);
Status show_overlay_window_on_monitor(const shell::AppPtr& app, capture::CaptureCoordinator& coordinator,
                                      uint32_t monitor_id, const CaptureContinuation& continuation);

}  // namespace qv::overlay

#pragma once
// What ending a capture session needs of the rest of the system, gathered in
// one managed state object: the clock, the support trace, and the clean-up
// entry points of the overlays, the clipboard transfer, the recorders and the
// platform focus. Each neighbour fills in its part when it exists; until then
// the defaults behave as "nothing of that kind exists".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/uuid.h"
#include "shell/app.h"

namespace qv::platform {
class FocusService;
}

namespace qv::capture {

// The overlays' part of the release. Both run on the main thread.
class OverlayCleanup {
 public:
  virtual ~OverlayCleanup() = default;
  // Moves the overlay start-up generation on, so a running start-up stops.
  virtual void cancel_overlay_startup() = 0;
  // Empties the overlay registries, dropping every frozen screenshot.
  virtual void clear_overlay_registries() = 0;
};

// Removes the clipboard payload files and helpers that one quick-markup copy
// owns; true once nothing of it is left. Runs on the blocking pool.
using PayloadCleanup = std::function<bool(const Uuid& operation_id)>;

// Stops a recorder for a session's clean-up; true when its state is clean,
// none while the recorder's state is not managed.
using RecorderStop = std::function<std::optional<bool>(shell::App& app)>;

// Appends one support-trace line (event, detail).
using TraceSink = std::function<void(std::string_view event, const std::string& detail)>;

struct CaptureCleanupContext {
  Clock* clock = &system_clock();
  TraceSink trace;
  std::shared_ptr<OverlayCleanup> overlays;
  PayloadCleanup payloads;
  RecorderStop stop_gif_recorder;
  RecorderStop stop_scroll_capture;
  std::shared_ptr<platform::FocusService> focus;
};

// The context managed by the application (tests), else the process's one.
std::shared_ptr<CaptureCleanupContext> cleanup_context(const shell::App& app);
// The process's context; its neighbours fill it in during start-up, before
// the event loop runs.
CaptureCleanupContext& process_cleanup_context();
void trace(const CaptureCleanupContext& ctx, std::string_view event, const std::string& detail);

}  // namespace qv::capture

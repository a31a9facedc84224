#pragma once
// The scrolling capture's operations as the commands run them: start,
// status, stop with stitching and the result hand-over, cancel, and the
// clean-up of a result file the page has read. Every failure is the text the
// page shows.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "capture/session/capture_coordinator.h"
#include "recording/gif/gif_state.h"
#include "recording/scroll_services.h"
#include "recording/scroll_state.h"

namespace qv::recording {

inline constexpr size_t kInlineResultLimit = 20'000'000;
inline constexpr const char* kResultFilePrefix = "quorvane-scroll-capture-";

struct ScrollRegion {
  int32_t monitor_id = -1;
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
};

Status start_scroll_capture(const ScrollServices& services, const std::shared_ptr<ScrollCaptureInner>& state,
                            GifRecorderInner& gif, capture::CaptureCoordinator& coordinator,
                            const capture::LegacyCaptureContinuation& continuation, const ScrollRegion& region);

Result<Json> get_scroll_capture_status(const ScrollServices& services, ScrollCaptureInner& state,
                                       capture::CaptureCoordinator& coordinator);

// A data URL below 20,000,000 bytes of PNG, else "file_path:" and a file in
// the temporary folder.
Result<std::string> stop_scroll_capture(const ScrollServices& services, ScrollCaptureInner& state,
                                        capture::CaptureCoordinator& coordinator,
                                        const capture::LegacyCaptureContinuation& continuation);
Result<std::string> wait_for_stitch_result(const ScrollServices& services, ScrollCaptureInner& state,
                                           Clock::Duration limit);
Result<std::string> claim_stitch_result(const ScrollServices& services, ScrollCaptureInner& state);

Status cancel_scroll_capture(const ScrollServices& services, ScrollCaptureInner& state,
                             capture::CaptureCoordinator& coordinator,
                             const capture::LegacyCaptureContinuation& continuation);

// Deletes a result file of ours (with or without the "file_path:" prefix)
// and forgets it when the state recorded it.
Status cleanup_scroll_capture_result(const ScrollServices& services, ScrollCaptureInner& state,
                                     const std::string& path);

// "quorvane-scroll-capture-<pid>-<unix ms>.png" in the folder.
std::filesystem::path scroll_result_path(const std::filesystem::path& folder, int64_t pid, int64_t unix_ms);

}  // namespace qv::recording

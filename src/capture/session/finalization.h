#pragma once
// The quick-markup finalization: claim a copy or save, install the rendered PNG
// for that operation, or roll the claim back. Only the quick-markup window may
// call these; each answers null or a coordinator error.

#include <cstdint>
#include <string>
#include <vector>

#include "capture/session/capture_coordinator.h"

namespace qv::capture {

CaptureResult<bool> begin_finalize(CaptureCoordinator& coordinator, const std::string& caller_label,
                                   const Uuid& session_id, const Uuid& operation_id, MarkupCompletionKind kind);
CaptureResult<bool> install_finalized_png(CaptureCoordinator& coordinator, const std::string& caller_label,
                                          const Uuid& session_id, const Uuid& operation_id,
                                          const std::vector<uint8_t>& png);
CaptureResult<bool> recover_finalize(CaptureCoordinator& coordinator, const std::string& caller_label,
                                     const Uuid& session_id, const Uuid& operation_id);

// The bodies, on a session that passed authorize_session_window.
CaptureResult<bool> begin_finalize_session(CaptureSession& s, const Uuid& operation_id, MarkupCompletionKind kind);
CaptureResult<bool> install_finalized_png_body(CaptureSession& s, const Uuid& operation_id,
                                               const std::vector<uint8_t>& png);
CaptureResult<bool> recover_finalization(CaptureSession& s, const Uuid& operation_id);

}  // namespace qv::capture

#pragma once
// The three ways a quick-markup window ends its session: copy the installed
// PNG to the clipboard, confirm a save the page already wrote, or cancel.
// Each records the end with the coordinator, runs the clean-up once and, when
// that fails, leaves it to the background retry.

#include <string>

#include "capture/markup/finalize_error.h"
#include "capture/session/capture_coordinator.h"
#include "clipboard/clipboard_context.h"
#include "clipboard/copy_operation.h"
#include "shell/app.h"

namespace qv::capture {

using CompletionResult = Result<ReleaseOutcome, QuickMarkupFinalizeError>;

inline constexpr const char* kCopyOrigin = "quick-markup-copy";
inline constexpr const char* kSaveOrigin = "quick-markup-save";
inline constexpr const char* kCancelOrigin = "quick-markup-cancel";

// Waits for the clipboard transfer: call it on the blocking pool.
CompletionResult complete_quick_markup_copy(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                            clipboard::ClipboardContext& clip,
                                            const clipboard::ProgressEmitter& emit, const std::string& caller,
                                            const Uuid& session_id, const Uuid& operation_id);
CompletionResult complete_quick_markup_save(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                            const std::string& caller, const Uuid& session_id,
                                            const Uuid& operation_id);
CompletionResult cancel_quick_markup_session(const shell::AppPtr& app, CaptureCoordinator& coordinator,
                                             const std::string& caller, const Uuid& session_id);

}  // namespace qv::capture

#pragma once
// One clipboard copy: check the PNG, write the payload file, start the
// helper child, wait for it, reap it, retire the record and answer.

#include <functional>
#include <string>

#include "base/result.h"
#include "clipboard/clipboard_context.h"
#include "shell/app.h"

namespace qv::clipboard {

using CopyAnswer = Result<ClipboardCopyResult, ClipboardOperationError>;

inline constexpr size_t kMaxBase64Length = 69905067;

// Sends "clipboard-progress" to every page; tests pass their own.
using ProgressEmitter = std::function<void(const Json& payload)>;

// The operation body; runs on the blocking pool.
CopyAnswer run_clipboard_helper_operation(ClipboardContext& ctx, const OperationPtr& op, std::string text,
                                          bool require_acknowledged_owner, const ProgressEmitter& emit);

// Admits the copy and runs its body on the app's blocking pool; `done` gets
// the answer there. Shared by the copy command and native callers.
void run_clipboard_copy(ClipboardContext& ctx, const shell::AppPtr& app, std::string base64_png,
                        bool require_acknowledged_owner, const Uuid& id, std::function<void(CopyAnswer)> done);
// The same for a caller already on the blocking pool: waits in place.
CopyAnswer run_clipboard_copy_blocking(ClipboardContext& ctx, const ProgressEmitter& emit, std::string base64_png,
                                       bool require_acknowledged_owner, const Uuid& id);

}  // namespace qv::clipboard

#pragma once
// The registry's operations: admission, stop, retirement, the passes that
// retry pending payload files, the exit pass, the restart drain and the
// capture clean-up of one owned operation.

#include <optional>

#include "base/result.h"
#include "clipboard/clipboard_context.h"

namespace qv::clipboard {

// Registers a new active record for id, or refuses: internal (poisoned),
// shutdown (not open), busy (another operation is active); no id in these.
Result<OperationPtr, ClipboardOperationError> admit_operation(ClipboardContext& ctx, const Uuid& id);
// Sets the stop flag of the registered record; false when there is none.
bool stop_operation(ClipboardContext& ctx, const Uuid& id);

void signal_done(ClipboardOperation& op);
bool wait_operation_finished(ClipboardOperation& op);
HelperChildPtr take_operation_child(ClipboardOperation& op);
void store_unreaped_child(ClipboardOperation& op, HelperChildPtr child);
void mark_child_settled(ClipboardOperation& op);
// Kills, then polls every 100 ms for up to 2 s and collects the child.
bool terminate_and_reap_child(HelperChild& child, Clock& clock);

// Nothing on success, else the category that kept it back.
std::optional<Category> retire_clipboard_operation(ClipboardContext& ctx, const OperationPtr& op);

bool registry_contains_operation(ClipboardContext& ctx, const Uuid& id);
void clipboard_helper_registry_pass(ClipboardContext& ctx, const std::optional<Uuid>& only = std::nullopt);
void reopen_registry_after_drain(ClipboardContext& ctx, uint64_t generation);

// The exit pass: closes the registry for good; true when nothing is left.
bool reap_clipboard_helpers(ClipboardContext& ctx);
// The restart drain of one generation; true when every operation settled.
bool drain_clipboard_operations_task(ClipboardContext& ctx, uint64_t generation);
// True once nothing of the operation is left anywhere in the registry.
bool cleanup_owned_clipboard_operations_task(ClipboardContext& ctx, const Uuid& id);

// request_restart's first step: the registry goes Draining with a new
// generation, or the request is refused (shutdown).
Result<uint64_t, ClipboardOperationError> begin_restart(ClipboardContext& ctx);
// The drain ended without a result: reopen when nothing is registered.
void restart_task_failed(ClipboardContext& ctx, uint64_t generation);
// After a successful drain: Restarting and `post` called under the lock.
Result<void, ClipboardOperationError> finish_restart(ClipboardContext& ctx, uint64_t generation,
                                                     const std::function<void()>& post);

}  // namespace qv::clipboard

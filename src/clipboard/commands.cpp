/*
 * Turns shell requests into clipboard work. Each arm reads its arguments with command::Args and
 * calls into the process-wide clipboard context. It then either resolves the responder with a JSON
 * record or rejects it with the JSON form of a ClipboardOperationError. The copy arm admits and
 * runs a copy in place, and progress events reach the app only while it still exists. The stop arm
 * flags one operation by id. The restart arm begins a restart, drains the running operations and
 * then asks the app to exit with the restart code.
 */
#include "clipboard/commands.h"

#include "clipboard/copy_operation.h"
#include "clipboard/registry.h"
#include "command/command.h"
#include "shell/events.h"

namespace qv::clipboard {
namespace {

// Every rejection carries the error's JSON form, so callers always get category, operationId,
// retryable and deliveryAcknowledged.
void reject(const shell::Responder& responder, const ClipboardOperationError& e) { responder.reject(e.to_json()); }

}  // namespace

void copy_image_to_clipboard_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(text, args.get<std::string>("base64Data"));
  QV_ARG(require_owner, args.optional<bool>("requireAcknowledgedOwner"));
  QV_ARG(id_text, args.optional<std::string>("operationId"));
  // A missing operationId gets a fresh random id. A given one that fails to parse leaves id empty,
  // and the request is refused with InvalidOperationId before anything is admitted.
  std::optional<Uuid> id = id_text ? Uuid::parse(*id_text) : std::optional(Uuid::random());
  if (!id) return reject(request.responder, ClipboardOperationError::make(Category::InvalidOperationId));
  // The arm already runs on the blocking pool: the operation body runs here.
  std::weak_ptr<shell::App> weak = request.app;
  // The emitter holds only a weak reference, so progress sent after the app is gone is dropped
  // rather than keeping the app alive.
  auto emit = [weak](const Json& payload) {
    if (auto app = weak.lock()) app->emit(kProgressEvent, payload);
  };
  // requireAcknowledgedOwner defaults to false when absent; this call does not return until the
  // copy has its answer.
  auto answer = run_clipboard_copy_blocking(process_clipboard(), emit, std::move(text), require_owner.value_or(false), *id);
  if (answer.ok()) request.responder.resolve(answer->to_json());
  else reject(request.responder, answer.error());
}

void stop_clipboard_operation_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(id_text, args.get<std::string>("operationId"));
  auto id = Uuid::parse(id_text);
  if (!id) return reject(request.responder, ClipboardOperationError::make(Category::InvalidOperationId));
  // An id that stop_operation does not accept is answered as Internal, with that id attached.
  if (!stop_operation(process_clipboard(), *id))
    return reject(request.responder, ClipboardOperationError::make(Category::Internal, *id));
  command::answer_null(request);
}

void clipboard_image_capability_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(require_owner, args.optional<bool>("requireAcknowledgedOwner"));
  (void)require_owner;
  // The answer does not depend on the flag; the record is the same for either value.
  Json record = Json::object();
  record["supported"] = true;
  record["ownership"] = "helperExit";
  record["reason"] = nullptr;
  request.responder.resolve(record);
}

void request_restart_arm(shell::Request& request) {
  auto& ctx = process_clipboard();
  // The generation from begin_restart is passed to the drain, the failure report and the finish
  // step, tying them all to this one restart.
  auto generation = begin_restart(ctx);
  if (!generation.ok()) return reject(request.responder, generation.error());
  const uint64_t g = *generation;
  // The arm runs on the blocking pool, where the drain may wait.
  bool drained = false;
  try {
    // If the drain throws, restart_task_failed is told about generation g before the Internal
    // rejection.
    drained = drain_clipboard_operations_task(ctx, g);
  } catch (...) {
    restart_task_failed(ctx, g);
    return reject(request.responder, ClipboardOperationError::make(Category::Internal));
  }
  // A drain that returns false is answered as Shutdown, and no exit is requested.
  if (!drained) return reject(request.responder, ClipboardOperationError::make(Category::Shutdown));
  auto app = request.app;
  // If the exit request fails, the process exits at once with the same restart code.
  auto finished = finish_restart(ctx, g, [&app] {
    // The shell starts the process again once it has exited with this code.
    if (!app->request_exit(shell::kRestartExitCode).ok()) app->exit_now(shell::kRestartExitCode);
  });
  if (!finished.ok()) return reject(request.responder, finished.error());
  command::answer_null(request);
}

}  // namespace qv::clipboard

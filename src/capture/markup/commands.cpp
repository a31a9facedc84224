/*
 * Bridges the quick-markup command requests to the completions. Each arm reads the caller window,
 * the coordinator state and its ids with QV_ARG, calls the matching completion, and answer settles
 * the request from the result. Only the copy arm supplies a progress emitter, which forwards
 * payloads as clipboard progress events.
 */
#include "capture/markup/commands.h"

#include "capture/markup/completions.h"
#include "clipboard/failure.h"
#include "command/command.h"

namespace qv::capture {
namespace {

// Resolves with the outcome's JSON on success and otherwise rejects with the error's JSON object.
void answer(shell::Request& request, const CompletionResult& result) {
  if (result.ok()) return request.responder.resolve(to_json(*result));
  request.responder.reject(result.error().to_json());
}

}  // namespace

void complete_quick_markup_copy_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(caller, args.caller_window());
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  QV_ARG(session_id, args.get<Uuid>("sessionId"));
  QV_ARG(operation_id, args.get<Uuid>("operationId"));
  // The emitter holds the app weakly, so it keeps the app from being kept alive by the emitter;
  // progress emitted after the app is gone is dropped.
  std::weak_ptr<shell::App> weak = request.app;
  auto emit = [weak](const Json& payload) {
    if (auto app = weak.lock()) app->emit(clipboard::kProgressEvent, payload);
  };
  answer(request, complete_quick_markup_copy(request.app, *coordinator, clipboard::process_clipboard(), emit, caller,
                                             session_id, operation_id));
}

void complete_quick_markup_save_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(caller, args.caller_window());
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  QV_ARG(session_id, args.get<Uuid>("sessionId"));
  QV_ARG(operation_id, args.get<Uuid>("operationId"));
  answer(request, complete_quick_markup_save(request.app, *coordinator, caller, session_id, operation_id));
}

void cancel_quick_markup_session_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(caller, args.caller_window());
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  QV_ARG(session_id, args.get<Uuid>("sessionId"));
  answer(request, cancel_quick_markup_session(request.app, *coordinator, caller, session_id));
}

}  // namespace qv::capture

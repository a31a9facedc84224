/*
 * Wires three asynchronous commands to the coordinator. Each reads its arguments, calls the
 * matching capture function, and answers the request from the result.
 */
#include "capture/cleanup/commands.h"

#include "capture/cleanup/acquire.h"
#include "capture/cleanup/cancel_and_acknowledge.h"

namespace qv::capture {
namespace {

template <class T>
void answer(shell::Request& request, const CaptureResult<T>& result) {
  if (result.ok())
    request.responder.resolve(to_json(result.value()));
  else
    request.responder.reject(result.error().to_json());
}

}  // namespace

void acquire_capture_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  QV_ARG(request_id, args.get<Uuid>("requestId"));
  QV_ARG(action, args.get<CaptureAction>("action"));
  answer(request, acquire_capture(request.app, *coordinator, request_id, action));
}

void cancel_capture_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  QV_ARG(request_id, args.get<Uuid>("requestId"));
  answer(request, cancel_capture_session(request.app, *coordinator, request_id));
}

void acknowledge_legacy_consumer_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(coordinator, args.state<CaptureCoordinator>("state"));
  QV_ARG(continuation, args.get<LegacyCaptureContinuation>("continuation"));
  QV_ARG(outcome, args.get<DeliveryOutcome>("outcome"));
  // The calling window's label becomes caller_label, which acknowledge_legacy_consumer accepts
  // only when it is "main".
  QV_ARG(caller, args.caller_window());
  answer(request, acknowledge_legacy_consumer(request.app, *coordinator, caller, continuation, outcome));
}

}  // namespace qv::capture

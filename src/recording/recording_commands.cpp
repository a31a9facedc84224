#include "recording/recording_commands.h"

#include <unistd.h>

#include "capture/cleanup/pending_worker_watch.h"
#include "command/command.h"
#include "platform/paths.h"
#include "recording/scroll_capture.h"
#include "recording/scroll_stitch.h"
#include "screenshot/screen_access.h"

namespace qv::recording {
namespace {

using Coordinator = capture::CaptureCoordinator;

void answer_status(shell::Request& request, const Status& status) {
  if (status.ok())
    command::answer_null(request);
  else
    command::answer_text_error(request, status.error());
}

}  // namespace

ScrollServices scroll_services_for(const shell::AppPtr& app) {
  ScrollServices s;
  s.registry = capture::capture_worker_registry();
  if (auto clock = app ? app->state<Clock>() : nullptr) s.clock = clock.get();
  s.screen = [weak = std::weak_ptr<shell::App>(app)]() -> Result<std::shared_ptr<platform::ScreenService>> {
    auto app = weak.lock();
    return screenshot::screen_service(app.get());
  };
  s.emit = [weak = std::weak_ptr<shell::App>(app)](const std::string& event, const Json& payload) {
    if (auto app = weak.lock()) app->emit(event, payload);
  };
  auto folder = app ? app->state<ScrollResultFolder>() : nullptr;
  s.temp_dir = [folder]() -> Result<std::filesystem::path> {
    if (folder) return folder->path;
    return platform::private_temp_dir();
  };
  s.mark_pending = [app](Coordinator& c, const capture::LegacyCaptureContinuation& cont, const Uuid& id,
                         uint8_t flag) { return capture::mark_legacy_worker_pending(app, c, cont, id, flag); };
  s.stitch = stitch_frames;
  s.process_id = int64_t(::getpid());
  return s;
}

void start_scroll_capture_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(state, args.state<ScrollCaptureInner>("state"));
  QV_ARG(gif, args.state<GifRecorderInner>("gifState"));
  QV_ARG(coordinator, args.state<Coordinator>("coordinatorState"));
  QV_ARG(continuation, args.get<capture::LegacyCaptureContinuation>("continuation"));
  QV_ARG(monitor_id, args.optional<int32_t>("monitorId"));
  QV_ARG(x, args.get<int32_t>("x"));
  QV_ARG(y, args.get<int32_t>("y"));
  QV_ARG(width, args.get<uint32_t>("width"));
  QV_ARG(height, args.get<uint32_t>("height"));
  ScrollRegion region{monitor_id.value_or(-1), x, y, width, height};
  answer_status(request, start_scroll_capture(scroll_services_for(request.app), state, *gif, *coordinator,
                                              continuation, region));
}

void get_scroll_capture_status_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(state, args.state<ScrollCaptureInner>("state"));
  QV_ARG(coordinator, args.state<Coordinator>("coordinatorState"));
  command::answer(request, get_scroll_capture_status(scroll_services_for(request.app), *state, *coordinator));
}

void stop_scroll_capture_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(state, args.state<ScrollCaptureInner>("state"));
  QV_ARG(coordinator, args.state<Coordinator>("coordinatorState"));
  QV_ARG(continuation, args.get<capture::LegacyCaptureContinuation>("continuation"));
  auto reply = stop_scroll_capture(scroll_services_for(request.app), *state, *coordinator, continuation);
  if (reply.ok())
    request.responder.resolve_string(std::move(reply).value());
  else
    command::answer_text_error(request, reply.error());
}

void cancel_scroll_capture_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(state, args.state<ScrollCaptureInner>("state"));
  QV_ARG(coordinator, args.state<Coordinator>("coordinatorState"));
  QV_ARG(continuation, args.get<capture::LegacyCaptureContinuation>("continuation"));
  answer_status(request, cancel_scroll_capture(scroll_services_for(request.app), *state, *coordinator, continuation));
}

void cleanup_scroll_capture_result_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(state, args.state<ScrollCaptureInner>("state"));
  QV_ARG(path, args.get<std::string>("path"));
  answer_status(request, cleanup_scroll_capture_result(scroll_services_for(request.app), *state, path));
}

}  // namespace qv::recording

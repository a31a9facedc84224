/*
 * Command arms that connect page requests to the GIF recording and the scrolling capture. Each arm
 * reads its named arguments and the shared states (the recorder, the other recorder where the two
 * exclude each other, and the coordinator) and calls the operation. It answers null, a string, a
 * value or an error text. Services are built for each request from the app: the worker registry,
 * the clock, the screen, event emission, the result folder and the pending-worker mark. The GIF
 * services reuse the scroll ones and add tracing and the encoder.
 */
#include "recording/recording_commands.h"

#include <unistd.h>

#include "capture/cleanup/cleanup_context.h"
#include "capture/cleanup/pending_worker_watch.h"
#include "command/command.h"
#include "platform/paths.h"
#include "recording/gif/gif_recording.h"
#include "recording/scroll_capture.h"
#include "recording/scroll_stitch.h"
#include "screenshot/screen_access.h"

namespace qv::recording {
namespace {

using Coordinator = capture::CaptureCoordinator;

// An ok status answers null; a failure answers its text as the error.
void answer_status(shell::Request& request, const Status& status) {
  if (status.ok())
    command::answer_null(request);
  else
    command::answer_text_error(request, status.error());
}

// The string is moved into the reply, as with the GIF data URL.
void answer_text(shell::Request& request, Result<std::string> reply) {
  if (reply.ok())
    request.responder.resolve_string(std::move(reply).value());
  else
    command::answer_text_error(request, reply.error());
}

// The stop and cancel arms: the recorder's state, the coordinator and the
// page's continuation go to the operation, its result to the page.
template <class State, class ServicesFor, class Op, class Answer>
void continuation_arm(shell::Request& request, ServicesFor services_for, Op op, Answer answer) {
  command::Args args(request);
  QV_ARG(state, args.state<State>("state"));
  QV_ARG(coordinator, args.state<Coordinator>("coordinatorState"));
  QV_ARG(continuation, args.get<capture::LegacyCaptureContinuation>("continuation"));
  // Services are built anew for every call, from the request's app.
  answer(request, op(services_for(request.app), *state, *coordinator, continuation));
}

}  // namespace

ScrollServices scroll_services_for(const shell::AppPtr& app) {
  ScrollServices s;
  s.registry = capture::capture_worker_registry();
  // With no app, or no Clock state, the services keep their default clock.
  if (auto clock = app ? app->state<Clock>() : nullptr) s.clock = clock.get();
  // The screen is looked up at each call through a weak pointer, so the services do not keep the
  // app alive; a gone app passes null on.
  s.screen = [weak = std::weak_ptr<shell::App>(app)]() -> Result<std::shared_ptr<platform::ScreenService>> {
    auto app = weak.lock();
    return screenshot::screen_service(app.get());
  };
  // Events are dropped once the app is gone.
  s.emit = [weak = std::weak_ptr<shell::App>(app)](const std::string& event, const Json& payload) {
    if (auto app = weak.lock()) app->emit(event, payload);
  };
  // The folder is looked up once; without it each call falls back to the private temp directory.
  auto folder = app ? app->state<ScrollResultFolder>() : nullptr;
  s.temp_dir = [folder]() -> Result<std::filesystem::path> {
    if (folder) return folder->path;
    return platform::private_temp_dir();
  };
  // Unlike the screen and emit, this captures the app itself and keeps it alive while the services
  // live.
  s.mark_pending = [app](Coordinator& c, const capture::LegacyCaptureContinuation& cont, const Uuid& id,
                         uint8_t flag) { return capture::mark_legacy_worker_pending(app, c, cont, id, flag); };
  s.stitch = stitch_frames;
  s.process_id = int64_t(::getpid());
  return s;
}

GifServices gif_services_for(const shell::AppPtr& app) {
  // Only the shared services are copied; the stitcher, temp folder and process id stay
  // scroll-only.
  const ScrollServices scroll = scroll_services_for(app);
  GifServices s;
  s.registry = scroll.registry;
  s.clock = scroll.clock;
  s.screen = scroll.screen;
  s.emit = scroll.emit;
  s.mark_pending = scroll.mark_pending;
  // A missing detail is traced as an empty string in the process clean-up context.
  s.trace = [](std::string_view event, const std::optional<std::string>& detail) {
    capture::trace(capture::process_cleanup_context(), event, detail.value_or(""));
  };
  s.encode = encode_gif_frames;
  return s;
}

void start_gif_recording_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(state, args.state<GifRecorderInner>("state"));
  // The scroll state is passed in because a GIF start must not begin while a scrolling capture
  // runs.
  QV_ARG(scroll, args.state<ScrollCaptureInner>("scrollState"));
  QV_ARG(coordinator, args.state<Coordinator>("coordinatorState"));
  QV_ARG(continuation, args.get<capture::LegacyCaptureContinuation>("continuation"));
  // The monitor, fps and time limit stay optional in the request, so the recording decides their
  // defaults.
  QV_ARG(monitor_id, args.optional<int32_t>("monitorId"));
  QV_ARG(x, args.get<int32_t>("x"));
  QV_ARG(y, args.get<int32_t>("y"));
  QV_ARG(width, args.get<uint32_t>("width"));
  QV_ARG(height, args.get<uint32_t>("height"));
  QV_ARG(fps, args.optional<uint32_t>("fps"));
  QV_ARG(max_seconds, args.optional<uint32_t>("maxSeconds"));
  const GifRecordingRequest region{monitor_id, x, y, width, height, fps, max_seconds};
  answer_status(request, start_gif_recording(gif_services_for(request.app), state, *scroll, *coordinator,
                                             continuation, region));
}

void get_recording_status_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(state, args.state<GifRecorderInner>("state"));
  QV_ARG(coordinator, args.state<Coordinator>("coordinatorState"));
  command::answer(request, get_recording_status(gif_services_for(request.app), *state, *coordinator));
}

void stop_gif_recording_arm(shell::Request& request) {
  // The stop answers the data URL as a string; the cancel below answers only a status.
  continuation_arm<GifRecorderInner>(request, gif_services_for, stop_gif_recording, answer_text);
}

void cancel_gif_recording_arm(shell::Request& request) {
  continuation_arm<GifRecorderInner>(request, gif_services_for, cancel_gif_recording, answer_status);
}

void start_scroll_capture_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(state, args.state<ScrollCaptureInner>("state"));
  // The GIF state is passed in because the scroll start asks whether a GIF recording is busy.
  QV_ARG(gif, args.state<GifRecorderInner>("gifState"));
  QV_ARG(coordinator, args.state<Coordinator>("coordinatorState"));
  QV_ARG(continuation, args.get<capture::LegacyCaptureContinuation>("continuation"));
  QV_ARG(monitor_id, args.optional<int32_t>("monitorId"));
  QV_ARG(x, args.get<int32_t>("x"));
  QV_ARG(y, args.get<int32_t>("y"));
  QV_ARG(width, args.get<uint32_t>("width"));
  QV_ARG(height, args.get<uint32_t>("height"));
  // A missing monitor id becomes -1 in the region.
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
  continuation_arm<ScrollCaptureInner>(request, scroll_services_for, stop_scroll_capture, answer_text);
}

void cancel_scroll_capture_arm(shell::Request& request) {
  continuation_arm<ScrollCaptureInner>(request, scroll_services_for, cancel_scroll_capture, answer_status);
}

void cleanup_scroll_capture_result_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(state, args.state<ScrollCaptureInner>("state"));
  QV_ARG(path, args.get<std::string>("path"));
  // The path comes from the page as given and is passed on unchanged.
  answer_status(request, cleanup_scroll_capture_result(scroll_services_for(request.app), *state, path));
}

}  // namespace qv::recording

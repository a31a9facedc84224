/*
 * A reduced clean-up stop on the GIF state the scrolling capture sees: it asks the registry to
 * stop any recorded worker and answers whether none is recorded or reserved.
 */
#include "recording/gif_state.h"

namespace qv::recording {

bool stop_gif_recorder_for_cleanup(GifRecorderInner& recorder, capture::CaptureWorkerRegistry& registry) {
  std::optional<capture::CaptureWorkerId> noted;
  {
    auto guard = recorder.mutex.lock();
    if (recorder.worker) noted = recorder.worker->worker_id;
  }
  if (noted) (void)registry.request_capture_worker_stop(*noted);
  auto guard = recorder.mutex.lock();
  return !recorder.worker && recorder.start_reservation == GifPendingStart::None;
}

}  // namespace qv::recording

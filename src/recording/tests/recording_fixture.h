#pragma once
// What the recordings' fixtures share: a real-time wait for a worker thread,
// and the capture session a recording runs in.

#include <chrono>
#include <functional>
#include <thread>

#include "capture/session/capture_coordinator.h"
#include "capture/session/capture_session.h"

namespace qv::recording::testing {

inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Makes the continuation's session the coordinator's active one.
inline void open_recording_session(capture::CaptureCoordinator& coordinator, const capture::LegacyCaptureContinuation& cont,
                                   capture::CapturePhase phase, capture::CaptureAction action) {
  capture::CaptureSession s;
  s.request_id = cont.request_id;
  s.session_id = cont.session_id;
  s.action = action;
  s.phase = phase;
  (*coordinator.lock())->session = s;
}

}  // namespace qv::recording::testing

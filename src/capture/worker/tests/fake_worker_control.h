#pragma once
// A scriptable control handle: the registry tests decide when a "thread" has
// ended, what it stored, and which calls fault.

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>

#include "capture/worker/capture_worker_control.h"

namespace qv::capture::testing {

class FakeWorkerControl final : public CaptureWorkerControl {
 public:
  std::atomic<bool> finished{false};
  std::atomic<int> stops{0};
  std::atomic<int> gate_releases{0};
  std::atomic<bool> fail_stop{false};
  std::atomic<bool> throw_in_is_finished{false};
  CaptureWorkerJoinOutcome outcome{std::nullopt, true};
  std::function<void()> on_release;  // runs inside release_start_gate
  std::function<void()> on_stop;     // runs inside request_stop

  Result<void, CaptureWorkerError> release_start_gate() override {
    ++gate_releases;
    if (on_release) on_release();
    return {};
  }
  Result<void, CaptureWorkerError> request_stop() override {
    ++stops;
    if (on_stop) on_stop();
    if (fail_stop) return Err(CaptureWorkerError::runtime_poisoned());
    return {};
  }
  bool is_finished() override {
    if (throw_in_is_finished) throw std::runtime_error("is_finished fault");
    return finished;
  }
  std::optional<CaptureWorkerJoinOutcome> join_outcome() override { return outcome; }
};

}  // namespace qv::capture::testing

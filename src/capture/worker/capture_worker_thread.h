#pragma once
// A capture worker thread, named "quorvane-capture-worker" so it can be told
// apart in a debugger or in top. It waits at its start gate until the registry
// lets it run, runs its body once and leaves at most one outcome in its slot:
// whatever the body does (fails, throws, sees a stop), the waiting command
// finds one answer, never two.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "base/result.h"
#include "base/thread_name.h"
#include "capture/worker/capture_worker_control.h"
#include "capture/worker/start_gate.h"
#include "capture/worker/worker_message.h"

namespace qv::capture {

inline constexpr std::string_view kCaptureWorkerThreadName = "quorvane-capture-worker";

// What a body sees of its stop flag; frame loops poll it, one-shot captures need not.
class CaptureWorkerStopFlag {
 public:
  explicit CaptureWorkerStopFlag(const std::atomic<bool>& flag) : flag_(&flag) {}
  bool requested() const { return flag_->load(std::memory_order_acquire); }

 private:
  const std::atomic<bool>* flag_;
};

// Written once by the worker thread, taken once by the command.
template <class T>
class CaptureWorkerResultSlot {
 public:
  using Content = Result<T, std::string>;

  void store(Content content) {
    std::lock_guard lock(mutex_);
    content_.emplace(std::move(content));
  }
  std::optional<Content> take() {
    std::lock_guard lock(mutex_);
    std::optional<Content> out = std::move(content_);
    content_.reset();
    return out;
  }
  // The reaper's view: a copy of a failure text, never of a success value.
  CaptureWorkerJoinOutcome outcome() const {
    std::lock_guard lock(mutex_);
    if (!content_) return {std::string(kWorkerExitedWithoutResult), false};
    if (!content_->ok()) return {content_->error(), false};
    return {std::nullopt, true};
  }

 private:
  mutable std::mutex mutex_;
  std::optional<Content> content_;
};

// Moves the worker's result out, leaving the slot empty.
template <class T>
std::optional<Result<T, std::string>> take_worker_result(CaptureWorkerResultSlot<T>& slot) {
  return slot.take();
}

template <class T>
class CaptureWorkerThread final : public CaptureWorkerControl {
 public:
  struct Shared {
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    CaptureWorkerResultSlot<T> slot;
  };

  CaptureWorkerThread(std::shared_ptr<Shared> shared, StartGateSender sender)
      : shared_(std::move(shared)), sender_(std::move(sender)) {}
  ~CaptureWorkerThread() override {
    abandon_start_gate();
    std::lock_guard lock(join_mutex_);
    // Nobody joined (an admission rolled back): the thread ends on its own.
    if (thread_.joinable()) thread_.detach();
  }

  void attach(std::thread thread) {
    std::lock_guard lock(join_mutex_);
    thread_ = std::move(thread);
  }

  CaptureWorkerResultSlot<T>& result_slot() { return shared_->slot; }

  // Drops the sending end without a signal: a thread still at its gate ends
  // without a result. Used when an admission is rolled back.
  void abandon_start_gate() {
    std::lock_guard lock(gate_mutex_);
    sender_.reset();
  }

  Result<void, CaptureWorkerError> release_start_gate() override {
    std::optional<StartGateSender> sender;
    {
      std::lock_guard lock(gate_mutex_);
      if (sender_) sender.emplace(std::move(*sender_));
      sender_.reset();
    }
    if (!sender) return {};
    if (!sender->send()) return Err(CaptureWorkerError::runtime_poisoned());
    return {};
  }

  Result<void, CaptureWorkerError> request_stop() override {
    shared_->stop.store(true, std::memory_order_release);
    return release_start_gate();
  }

  bool is_finished() override {
    std::lock_guard lock(join_mutex_);
    return !thread_.joinable() || shared_->ended.load(std::memory_order_acquire);
  }

  std::optional<CaptureWorkerJoinOutcome> join_outcome() override {
    {
      std::lock_guard lock(join_mutex_);
      if (thread_.joinable()) thread_.join();
    }
    return shared_->slot.outcome();
  }

 private:
  std::shared_ptr<Shared> shared_;
  std::mutex gate_mutex_;
  std::optional<StartGateSender> sender_;
  std::mutex join_mutex_;
  std::thread thread_;
};

namespace detail {

template <class T, class F>
void run_capture_worker_frame(std::shared_ptr<typename CaptureWorkerThread<T>::Shared> shared,
                              StartGateReceiver receiver, F work) {
  using Content = Result<T, std::string>;
  set_current_thread_name(kCaptureWorkerThreadName);
  {
    StartGateReceiver gate = std::move(receiver);
    std::optional<F> body(std::move(work));
    try {
      if (gate.wait()) {
        std::optional<Content> outcome;
        if (shared->stop.load(std::memory_order_acquire)) {
          outcome.emplace(Err_text(std::string(kWorkerStoppedBeforeStart)));
        } else {
          try {
            const CaptureWorkerStopFlag stop(shared->stop);
            Content result = (*body)(stop);
            if (result.ok()) {
              outcome.emplace(std::move(result));
            } else if (result.error().empty()) {
              outcome.emplace(Err_text(std::string(kWorkerFailed)));
            } else {
              outcome.emplace(Err_text(*bounded_worker_message(std::move(result).error())));
            }
          } catch (...) {
            // The fault's payload is dropped on purpose; only the fixed text is kept.
            outcome.emplace(Err_text(std::string(kWorkerPanicked)));
          }
        }
        shared->slot.store(std::move(*outcome));
      }
    } catch (...) {
      // A fault outside the body's guard: nothing is stored, and the reaper
      // files "capture worker exited without a result".
    }
  }
  shared->ended.store(true, std::memory_order_release);
}

}  // namespace detail

// Starts the thread behind a closed gate. `work` is called as
// work(const CaptureWorkerStopFlag&) -> Result<T, std::string>; an empty
// failure text counts as a failure without a text ("capture worker failed").
template <class T, class F>
Result<std::shared_ptr<CaptureWorkerThread<T>>, CaptureWorkerError> spawn_capture_worker_thread(F work) {
  auto shared = std::make_shared<typename CaptureWorkerThread<T>::Shared>();
  auto [sender, receiver] = make_start_gate();
  auto control = std::make_shared<CaptureWorkerThread<T>>(shared, std::move(sender));
  try {
    control->attach(std::thread(detail::run_capture_worker_frame<T, F>, shared, std::move(receiver),
                                std::move(work)));
  } catch (...) {
    // The platform's reason is not kept.
    return Err(CaptureWorkerError::runtime_poisoned());
  }
  return control;
}

}  // namespace qv::capture

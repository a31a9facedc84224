#pragma once
// A one-shot go signal between a capture command and its worker thread. The
// sending side learns when the receiver is gone; the receiving side learns when
// the sender was dropped without a signal.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace qv::capture {

namespace detail {
struct StartGateState {
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
  bool sender_alive = true;
  bool receiver_alive = true;
};
}  // namespace detail

class StartGateSender {
 public:
  explicit StartGateSender(std::shared_ptr<detail::StartGateState> s) : state_(std::move(s)) {}
  StartGateSender(StartGateSender&&) noexcept = default;
  StartGateSender& operator=(StartGateSender&&) = delete;
  ~StartGateSender() {
    if (!state_) return;
    { std::lock_guard lock(state_->mutex); state_->sender_alive = false; }
    state_->changed.notify_all();
  }
  // False when the receiving end is already gone.
  bool send() {
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive) return false;
      state_->signalled = true;
    }
    state_->changed.notify_all();
    return true;
  }

 private:
  std::shared_ptr<detail::StartGateState> state_;
};

class StartGateReceiver {
 public:
  explicit StartGateReceiver(std::shared_ptr<detail::StartGateState> s) : state_(std::move(s)) {}
  StartGateReceiver(StartGateReceiver&&) noexcept = default;
  StartGateReceiver& operator=(StartGateReceiver&&) = delete;
  ~StartGateReceiver() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
  }
  // Blocks until the go signal (true) or until the sender is dropped without one (false).
  bool wait() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->signalled || !state_->sender_alive; });
    return state_->signalled;
  }

 private:
  std::shared_ptr<detail::StartGateState> state_;
};

inline std::pair<StartGateSender, StartGateReceiver> make_start_gate() {
  auto state = std::make_shared<detail::StartGateState>();
  return {StartGateSender(state), StartGateReceiver(state)};
}

}  // namespace qv::capture

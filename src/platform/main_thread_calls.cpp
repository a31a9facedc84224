#include "platform/main_thread_calls.h"

namespace qv::platform {

Status MainThreadCalls::run(const std::function<void()>& work) {
  auto waiter = std::make_shared<Waiter>();
  {
    std::lock_guard lock(mutex_);
    if (gone_) return Err{std::string(kMainLoopGone)};
    waiters_.push_back(waiter);
  }
  using State = Waiter::State;
  // work is the caller's and lives until run returns; the closure only touches
  // it after claiming the waiter, and run does not return while it runs.
  post_([waiter, &work] {
    {
      std::lock_guard lock(waiter->mutex);
      if (waiter->state != State::Queued) return;
      waiter->state = State::Running;
    }
    State outcome = State::Done;
    try {
      work();
    } catch (...) {
      outcome = State::Dropped;
    }
    std::lock_guard lock(waiter->mutex);
    waiter->state = outcome;
    waiter->changed.notify_all();
  });
  State outcome;
  {
    std::unique_lock lock(waiter->mutex);
    waiter->changed.wait(lock, [&] { return waiter->state == State::Done || waiter->state == State::Dropped; });
    outcome = waiter->state;
  }
  {
    std::lock_guard lock(mutex_);
    waiters_.remove(waiter);
  }
  if (outcome == State::Done) return {};
  return Err{std::string(kMainLoopGone)};
}

void MainThreadCalls::end() {
  std::lock_guard lock(mutex_);
  gone_ = true;
  for (auto& waiter : waiters_) {
    std::lock_guard wait_lock(waiter->mutex);
    if (waiter->state != Waiter::State::Queued) continue;  // running: it finishes
    waiter->state = Waiter::State::Dropped;
    waiter->changed.notify_all();
  }
}

}  // namespace qv::platform

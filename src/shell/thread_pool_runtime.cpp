#include "shell/thread_pool_runtime.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::shell {
namespace {
// How long an idle blocking thread waits for more work before it retires.
constexpr auto kBlockingKeepAlive = std::chrono::seconds(10);

void run_task(std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvane: a runtime task failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "quorvane: a runtime task failed\n");
  }
  task = nullptr;  // release captures (responders, handles) on this thread
}
}  // namespace

// Shared with every thread of the pool, so a thread that outlives the runtime
// object (see shutdown) still finds its queues.
struct ThreadPoolRuntime::State : std::enable_shared_from_this<State> {
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable blocking_ready;
  std::condition_variable blocking_exited;
  std::deque<std::function<void()>> queue;
  std::deque<std::function<void()>> blocking_queue;
  std::vector<std::thread> workers;
  std::vector<std::thread> blocking;  // alive blocking threads
  std::vector<std::thread> retired;   // exited blocking threads awaiting join
  std::size_t blocking_idle = 0;
  bool stopping = false;

  static void worker_loop(std::shared_ptr<State> s) {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(s->mutex);
        s->work_ready.wait(lock, [&] { return s->stopping || !s->queue.empty(); });
        if (s->queue.empty()) return;  // stopping and drained
        task = std::move(s->queue.front());
        s->queue.pop_front();
      }
      run_task(task);
    }
  }

  static void blocking_loop(std::shared_ptr<State> s) {
    std::unique_lock lock(s->mutex);
    for (;;) {
      ++s->blocking_idle;
      bool has_work = s->blocking_ready.wait_for(lock, kBlockingKeepAlive,
                                                 [&] { return s->stopping || !s->blocking_queue.empty(); });
      --s->blocking_idle;
      if (!has_work || s->blocking_queue.empty()) break;  // idle too long, or stopping and drained
      auto task = std::move(s->blocking_queue.front());
      s->blocking_queue.pop_front();
      lock.unlock();
      run_task(task);
      lock.lock();
    }
    // Hand our own std::thread to the retired list so a later call joins it.
    auto self = std::this_thread::get_id();
    auto it = std::find_if(s->blocking.begin(), s->blocking.end(), [&](auto& t) { return t.get_id() == self; });
    if (it != s->blocking.end()) {
      s->retired.push_back(std::move(*it));
      s->blocking.erase(it);
    }
    s->blocking_exited.notify_all();
  }
};

ThreadPoolRuntime::ThreadPoolRuntime(std::size_t workers) : state_(std::make_shared<State>()) {
  if (workers == 0) workers = std::max<std::size_t>(2, std::thread::hardware_concurrency());
  std::lock_guard lock(state_->mutex);
  state_->workers.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) state_->workers.emplace_back(State::worker_loop, state_);
}

ThreadPoolRuntime::~ThreadPoolRuntime() { shutdown(); }

void ThreadPoolRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;
    state_->queue.push_back(std::move(task));
  }
  state_->work_ready.notify_one();
}

void ThreadPoolRuntime::spawn_blocking(std::function<void()> task) {
  std::vector<std::thread> to_join;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;
    state_->blocking_queue.push_back(std::move(task));
    to_join.swap(state_->retired);
    if (state_->blocking_idle < state_->blocking_queue.size())
      state_->blocking.emplace_back(State::blocking_loop, state_);
  }
  state_->blocking_ready.notify_one();
  for (auto& t : to_join) t.join();
}

std::size_t ThreadPoolRuntime::worker_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->workers.size();
}

std::size_t ThreadPoolRuntime::blocking_thread_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->blocking.size();
}

void ThreadPoolRuntime::shutdown() {
  auto& s = *state_;
  const auto self = std::this_thread::get_id();
  auto join_or_leave = [&](std::thread& t) {
    if (t.get_id() == self)
      t.detach();  // we are inside one of our own tasks: this thread ends by itself
    else if (t.joinable())
      t.join();
  };
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
    workers.swap(s.workers);
  }
  s.work_ready.notify_all();
  s.blocking_ready.notify_all();
  for (auto& t : workers) join_or_leave(t);
  std::vector<std::thread> finished;
  {
    std::unique_lock lock(s.mutex);
    // Wait for every blocking thread but the calling one.
    s.blocking_exited.wait(lock, [&] {
      return std::all_of(s.blocking.begin(), s.blocking.end(), [&](auto& t) { return t.get_id() == self; });
    });
    for (auto& t : s.blocking)
      if (t.get_id() == self) t.detach();
    s.blocking.clear();
    finished.swap(s.retired);
  }
  for (auto& t : finished) join_or_leave(t);
}

}  // namespace qv::shell

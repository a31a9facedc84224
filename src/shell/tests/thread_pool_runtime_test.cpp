#include "shell/thread_pool_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <stdexcept>
#include <thread>

namespace qv::shell {
namespace {

TEST(ThreadPoolRuntime, RunsEveryTaskAndShutdownWaitsForThem) {
  std::atomic<int> ran{0};
  {
    ThreadPoolRuntime runtime(3);
    EXPECT_EQ(runtime.worker_count(), 3u);
    for (int i = 0; i < 200; ++i) runtime.spawn([&] { ++ran; });
    for (int i = 0; i < 20; ++i) runtime.spawn_blocking([&] { ++ran; });
    runtime.shutdown();
    EXPECT_EQ(ran, 220);
    runtime.spawn([&] { ++ran; });  // dropped after shutdown
    runtime.shutdown();             // idempotent
  }
  EXPECT_EQ(ran, 220);
}

TEST(ThreadPoolRuntime, BlockingTasksDoNotStarveEachOtherOrTheWorkers) {
  // Every blocking task waits for all the others: a pool that did not grow
  // one thread per waiting task would deadlock here.
  constexpr int kTasks = 12;
  ThreadPoolRuntime runtime(1);
  std::mutex m;
  std::condition_variable cv;
  int arrived = 0;
  for (int i = 0; i < kTasks; ++i) {
    runtime.spawn_blocking([&] {
      std::unique_lock lock(m);
      ++arrived;
      cv.notify_all();
      cv.wait(lock, [&] { return arrived == kTasks; });
    });
  }
  std::atomic<bool> worker_ran{false};
  runtime.spawn([&] { worker_ran = true; });
  runtime.shutdown();
  EXPECT_EQ(arrived, kTasks);
  EXPECT_TRUE(worker_ran);
}

TEST(ThreadPoolRuntime, AThrowingTaskLeavesTheThreadServing) {
  ThreadPoolRuntime runtime(1);
  std::atomic<int> ran{0};
  runtime.spawn([] { throw std::runtime_error("boom"); });
  runtime.spawn([&] { ++ran; });
  runtime.spawn_blocking([] { throw 42; });
  runtime.spawn_blocking([&] { ++ran; });
  runtime.shutdown();
  EXPECT_EQ(ran, 2);
}

TEST(ThreadPoolRuntime, ATaskMayDropTheLastHandleOfTheRuntime) {
  // The application (which owns the runtime) can end inside one of its tasks.
  for (bool blocking : {false, true}) {
    auto runtime = std::make_shared<ThreadPoolRuntime>(2);
    std::atomic<bool> done{false};
    auto task = [keep = runtime, &done]() mutable {
      keep.reset();  // the last handle: shuts down from inside its own thread
      done = true;
    };
    if (blocking)
      runtime->spawn_blocking(std::move(task));
    else
      runtime->spawn(std::move(task));
    runtime.reset();
    while (!done) std::this_thread::yield();
  }
}

}  // namespace
}  // namespace qv::shell

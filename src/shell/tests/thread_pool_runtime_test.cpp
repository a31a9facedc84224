#include "shell/thread_pool_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <latch>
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
  // The application (which owns the runtime) can end inside one of its tasks:
  // the runtime then shuts down from one of its own threads, which must
  // neither join itself nor outlive the task.
  for (bool blocking : {false, true}) {
    auto runtime = std::make_shared<ThreadPoolRuntime>(2);
    std::weak_ptr<ThreadPoolRuntime> weak = runtime;
    // Shared with the task, which may outlive a failed wait below.
    auto others_dropped = std::make_shared<std::latch>(1);
    auto gone = std::make_shared<std::promise<bool>>();
    std::future<bool> ended = gone->get_future();
    auto task = [keep = runtime, weak, others_dropped, gone]() mutable {
      others_dropped->wait();
      keep.reset();  // the last handle
      gone->set_value(weak.expired());
    };
    if (blocking)
      runtime->spawn_blocking(std::move(task));
    else
      runtime->spawn(std::move(task));
    runtime.reset();
    others_dropped->count_down();
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the task never finished dropping the runtime" << (blocking ? " (blocking)" : "");
    EXPECT_TRUE(ended.get()) << "the runtime outlived its last handle" << (blocking ? " (blocking)" : "");
  }
}

}  // namespace
}  // namespace qv::shell

// Waiting on a main loop from other threads, before and after it ends.
#include "platform/main_thread_calls.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <thread>

namespace qv::platform {
namespace {

// A main loop the test turns by hand.
struct Loop {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> queue;
  MainThreadCalls calls{[this](std::function<void()> f) {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(f));
    posted.notify_all();
  }};
  // Waits until something was posted, then runs what is queued.
  void turn() {
    std::deque<std::function<void()>> now;
    {
      std::unique_lock lock(mutex);
      posted.wait(lock, [&] { return !queue.empty(); });
      now.swap(queue);
    }
    for (auto& f : now) f();
  }
};

TEST(MainThreadCalls, ACallWaitsForItsClosureAndFailsOnceTheLoopHasEnded) {
  Loop loop;
  int ran = 0;
  auto done = std::async(std::launch::async, [&] { return loop.calls.run([&] { ++ran; }); });
  loop.turn();
  EXPECT_TRUE(done.get().ok());
  EXPECT_EQ(ran, 1);

  // Queued when the loop ends: the caller is released and the closure never runs.
  auto waiting = std::async(std::launch::async, [&] { return loop.calls.run([&] { ++ran; }); });
  {
    std::unique_lock lock(loop.mutex);
    loop.posted.wait(lock, [&] { return !loop.queue.empty(); });
  }
  loop.calls.end();
  auto status = waiting.get();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Main thread operation did not complete");
  loop.turn();  // a late turn of the loop runs nothing
  EXPECT_EQ(ran, 1);

  // Later calls fail at once.
  EXPECT_EQ(loop.calls.run([&] { ++ran; }).error(), "Main thread operation did not complete");
  EXPECT_EQ(ran, 1);
}

TEST(MainThreadCalls, AClosureAlreadyRunningWhenTheLoopEndsIsWaitedFor) {
  Loop loop;
  std::promise<void> entered, leave;
  auto left = leave.get_future();
  bool finished = false;
  auto call = std::async(std::launch::async, [&] {
    return loop.calls.run([&] {
      entered.set_value();
      left.wait();
      finished = true;
    });
  });
  std::thread main([&] { loop.turn(); });
  entered.get_future().wait();
  loop.calls.end();
  leave.set_value();
  EXPECT_TRUE(call.get().ok());
  EXPECT_TRUE(finished);
  main.join();
}

}  // namespace
}  // namespace qv::platform

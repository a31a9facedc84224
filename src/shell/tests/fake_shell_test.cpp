// What only the fake offers: a pumped main thread and test-side controls.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shell/fake/fake_backend.h"

namespace qv::shell {
namespace {

// Builds the application with one hidden window labelled "main", the window the tests below look
// up.
AppPtr build_fake(Builder& builder) {
  AppConfig config;
  WindowOptions main;
  main.label = "main";
  main.visible = false;
  config.windows.push_back(main);
  auto app = builder.build(config);
  EXPECT_TRUE(app.ok());
  return *app;
}

TEST(FakeShell, WorkersWaitingForTheMainThreadFailOnceTheLoopEnds) {
  Builder builder(make_fake_backend());
  auto app = build_fake(builder);
  auto& fake = fake::FakeApp::of(app);
  Status status;
  std::atomic<bool> posted{false};
  std::thread worker([&] {
    posted = true;
    // Blocks until the main thread runs the task or the loop ends; the task must never run here.
    status = app->run_on_main_thread([] { FAIL() << "must not run"; });
  });
  while (!posted) std::this_thread::yield();
  // Let the worker reach its wait; it may also find the loop already gone.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Ending the loop must wake the waiting worker with kMainThreadGone instead of leaving it
  // blocked.
  fake.end_loop();
  worker.join();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), kMainThreadGone);
}

TEST(FakeShell, PumpDeliversExitRequestsToTheRunEventHandler) {
  Builder builder(make_fake_backend());
  auto app = build_fake(builder);
  auto& fake = fake::FakeApp::of(app);
  int held = 0;
  // Prevents only the first exit request: held is 0 the first time, then 1.
  fake.set_run_event_handler([&](App&, const RunEvent& e) {
    if (e.kind == RunEvent::Kind::ExitRequested && held++ == 0) e.prevent_exit();
  });
  ASSERT_TRUE(app->request_exit(kRestartExitCode).ok());
  fake.pump();
  EXPECT_FALSE(fake.loop_gone());
  ASSERT_TRUE(app->request_exit(kRestartExitCode).ok());
  fake.pump();
  // The second request is not prevented, so it ends the loop, and because it carried
  // kRestartExitCode it counts as a restart.
  EXPECT_TRUE(fake.loop_gone());
  EXPECT_TRUE(fake.restart_requested());
  // In the fake, exit_now surfaces as a fake::ExitNow exception that the test can catch.
  EXPECT_THROW(app->exit_now(3), fake::ExitNow);
}

TEST(FakeShell, TestSideControlsReachTheWindowEventHandler) {
  Builder builder(make_fake_backend());
  std::vector<WindowEvent> events;
  builder.on_window_event([&](App&, const std::string&, const WindowEvent& e) { events.push_back(e); });
  auto app = build_fake(builder);
  auto& fake = fake::FakeApp::of(app);
  auto main = fake.window("main");
  main->set_scale(1.5);
  EXPECT_EQ(*main->scale_factor(), 1.5);
  // Each user move and resize reaches the window event handler once and in order, giving exactly
  // two events.
  main->user_move({-300, 150});
  main->user_resize({1800, 1200});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].position.x, -300);
  EXPECT_EQ(events[1].size.width, 1800u);
  // The event carries 1800 while state() holds 1200, which matches 1800 divided by the 1.5 scale.
  EXPECT_EQ(main->state().size.width, 1200);
  EXPECT_FALSE(main->state().visible);
  EXPECT_EQ(main->options().label, "main");
}

}  // namespace
}  // namespace qv::shell

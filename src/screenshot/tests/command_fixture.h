#pragma once
// An application on the fake shell whose invoke handler routes a few
// commands straight to their arms (synchronous ones inline, asynchronous ones
// on the runtime), with a scripted screen as its screen service.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <map>
#include <memory>
#include <string>

#include "command/command.h"
#include "platform/fake/screen_fake.h"
#include "shell/builder.h"
#include "shell/fake/fake_backend.h"

namespace qv::screenshot::testing {

struct Route {
  command::Mode mode;
  command::Arm arm;
};

// A hook that holds the operation until released.
struct Latch {
  std::promise<void> promise;
  std::shared_future<void> future = promise.get_future().share();
  std::function<void()> hook() {
    auto fut = future;
    return [fut] { fut.wait(); };
  }
  void release() { promise.set_value(); }
};

class CommandFixture {
 public:
  explicit CommandFixture(std::map<std::string, Route> routes,
                          std::function<void(shell::Builder&)> more_state = nullptr)
      : screen(std::make_shared<platform::FakeScreen>()) {
    shell::Builder builder(shell::make_fake_backend());
    builder.manage<platform::ScreenService>(screen);
    if (more_state) more_state(builder);
    builder.invoke_handler([routes = std::move(routes), tasks = tasks_](shell::Request& request) {
      auto it = routes.find(request.command);
      if (it == routes.end()) return false;
      if (it->second.mode == command::Mode::Sync) {
        it->second.arm(request);
      } else {
        auto arm = it->second.arm;
        ++*tasks;
        request.app->runtime().spawn([arm, tasks, r = request]() mutable {
          arm(r);
          // The task lets go of the application before it counts as done, so
          // the fixture holds the last reference.
          r = shell::Request{};
          --*tasks;
        });
      }
      return true;
    });
    auto built = builder.build(shell::AppConfig{});
    EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error());
    app = *built;
  }

  ~CommandFixture() {
    while (tasks_ && tasks_->load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  CommandFixture(CommandFixture&&) = default;

  shell::fake::FakeApp& fake() { return shell::fake::FakeApp::of(app); }
  std::shared_ptr<shell::fake::FakeCall> invoke(const std::string& command, Json args = Json::object()) {
    return fake().invoke_as("", command, std::move(args));
  }
  shell::fake::FakeAnswer call(const std::string& command, Json args = Json::object()) {
    return invoke(command, std::move(args))->wait();
  }

  std::shared_ptr<std::atomic<int>> tasks_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<platform::FakeScreen> screen;
  shell::AppPtr app;
};

}  // namespace qv::screenshot::testing

#pragma once
// An application on the fake shell whose invoke handler routes a few
// commands straight to their arms (synchronous ones inline, asynchronous ones
// on the runtime), with a scripted screen as its screen service.

#include <functional>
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

class CommandFixture {
 public:
  explicit CommandFixture(std::map<std::string, Route> routes,
                          std::function<void(shell::Builder&)> more_state = nullptr)
      : screen(std::make_shared<platform::FakeScreen>()) {
    shell::Builder builder(shell::make_fake_backend());
    builder.manage<platform::ScreenService>(screen);
    if (more_state) more_state(builder);
    builder.invoke_handler([routes = std::move(routes)](shell::Request& request) {
      auto it = routes.find(request.command);
      if (it == routes.end()) return false;
      if (it->second.mode == command::Mode::Sync) {
        it->second.arm(request);
      } else {
        auto arm = it->second.arm;
        request.app->runtime().spawn([arm, r = request]() mutable { arm(r); });
      }
      return true;
    });
    auto built = builder.build(shell::AppConfig{});
    EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error());
    app = *built;
  }

  shell::fake::FakeApp& fake() { return shell::fake::FakeApp::of(app); }
  std::shared_ptr<shell::fake::FakeCall> invoke(const std::string& command, Json args = Json::object()) {
    return fake().invoke_as("", command, std::move(args));
  }
  shell::fake::FakeAnswer call(const std::string& command, Json args = Json::object()) {
    return invoke(command, std::move(args))->wait();
  }

  std::shared_ptr<platform::FakeScreen> screen;
  shell::AppPtr app;
};

}  // namespace qv::screenshot::testing

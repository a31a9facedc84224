#pragma once
// A fully assembled application on the fake shell, with its own data,
// runtime and home folders and a fake tray.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/app_setup.h"
#include "platform/fake/tray_fake.h"
#include "shell/fake/fake_backend.h"
#include "shell/thread_pool_runtime.h"
#include "tray/tray_state.h"

namespace qv::app::testing {

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-app-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    std::filesystem::create_directories(root_ / "home");
    std::filesystem::create_directories(root_ / "run");
    ::chmod((root_ / "run").c_str(), 0700);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    tray::reset_tray_state_for_tests();
    trays_ = std::make_shared<platform::FakeTrayService>();
    platform::set_tray_service(trays_);
  }

  void TearDown() override {
    if (app_) {
      shell::fake::FakeApp::of(app_).end_loop();
      // Finish the runtime's tasks here: a task holding the last reference
      // would otherwise destroy the application on its own worker thread.
      dynamic_cast<shell::ThreadPoolRuntime&>(app_->runtime()).shutdown();
    }
    app_.reset();
    platform::set_tray_service(nullptr);
    std::filesystem::remove_all(root_);
  }

  // more adds managed state after the application's own (e.g. a fake screen).
  shell::AppPtr build(const std::function<void(shell::Builder&)>& more = nullptr) {
    shell::Builder builder(shell::make_fake_backend());
    assemble(builder);
    if (more) more(builder);
    auto app = builder.build(app_config());
    EXPECT_TRUE(app.ok()) << (app.ok() ? "" : app.error());
    if (!app.ok()) return nullptr;
    app_ = *app;
    return app_;
  }

  shell::fake::FakeApp& fake() { return shell::fake::FakeApp::of(app_); }
  std::filesystem::path data_dir() const { return root_ / "data" / "app.quorvane"; }
  void write_startup_config(const std::string& text) {
    std::filesystem::create_directories(data_dir());
    std::ofstream(data_dir() / "startup-config.json") << text;
  }
  std::shared_ptr<platform::FakeTrayIcon> main_tray() { return trays_->icon("main-tray"); }

  std::filesystem::path root_;
  std::shared_ptr<platform::FakeTrayService> trays_;
  shell::AppPtr app_;
};

}  // namespace qv::app::testing

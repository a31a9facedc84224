/*
 * Supplies the fake backend: create builds, initializes and keeps a FakeApp, and run drives the
 * kept app's loop, returning 1 if no app was ever created.
 */
#include "shell/fake/fake_backend.h"

namespace qv::shell {
namespace {

class FakeBackend final : public Backend {
 public:
  Result<AppPtr> create(const AppConfig& config, Hooks hooks) override {
    auto app = std::make_shared<fake::FakeApp>(config, std::move(hooks));
    // A failed initialize leaves any earlier app kept.
    if (auto s = app->initialize(config); !s.ok()) return Err{std::move(s).error()};
    app_ = app;
    return AppPtr(app);
  }
  int run(RunEventFn on_run_event) override {
    if (!app_) return 1;
    return app_->run(std::move(on_run_event));
  }

 private:
  std::shared_ptr<fake::FakeApp> app_;
};

}  // namespace

std::unique_ptr<Backend> make_fake_backend() { return std::make_unique<FakeBackend>(); }

}  // namespace qv::shell

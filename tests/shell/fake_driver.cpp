/*
 * Runs the shared shell tests on the in-process fake backend. attach stores the app as a FakeApp,
 * which holds only when the app was built from this driver's backend(). Each page call after that
 * goes to the page with that label. invoke pumps the fake loop until the call has its answer.
 * page_ready and frames_run both test only that the page exists.
 */
#include "shell/fake/fake_backend.h"
#include "shell_driver.h"

namespace qv::shell::testing {
namespace {

class FakeDriver final : public ShellDriver {
 public:
  std::unique_ptr<Backend> backend() override { return make_fake_backend(); }
  void attach(const AppPtr& app) override { app_ = std::static_pointer_cast<fake::FakeApp>(app); }
  bool pump_until(const std::function<bool()>& done) override { return app_->pump_until(done); }
  bool page_ready(const std::string& label) override { return app_->page(label) != nullptr; }

  bool frames_run(const std::string& label) override { return app_->page(label) != nullptr; }

  PageAnswer invoke(const std::string& label, const std::string& command, const Json& args) override {
    // The call may be answered later from the loop, so its state is polled through pump_until.
    auto call = app_->page(label)->invoke(command, args);
    // Asynchronous answers may need the main thread: keep pumping meanwhile.
    app_->pump_until([&] { return call->answered(); });
    auto answer = call->answer();
    // The answer becomes a PageAnswer pair of success flag and value.
    return {answer.ok(), answer.value};
  }

  void listen(const std::string& label, const std::string& event) override {
    // The handler does nothing: received reads the events that the fake page logs for itself.
    app_->page(label)->listen(event, [](const Event&) {});
  }

  std::vector<Event> received(const std::string& label, const std::string& event) override {
    // Only what arrived while listening counts, as in a real page.
    return app_->page(label)->received(event);
  }

  void emit(const std::string& label, const std::string& event, const Json& payload) override {
    app_->page(label)->emit(event, payload);
  }
  void emit_to(const std::string& label, const std::string& target, const std::string& event,
               const Json& payload) override {
    app_->page(label)->emit_to(target, event, payload);
  }

 private:
  std::shared_ptr<fake::FakeApp> app_;
};

}  // namespace

std::unique_ptr<ShellDriver> make_driver() { return std::make_unique<FakeDriver>(); }

}  // namespace qv::shell::testing

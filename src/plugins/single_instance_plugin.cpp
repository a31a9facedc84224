// The single-instance plugin: claims the endpoint while the application is
// built; a later start hands over and ends there with code 0.
#include <cstdio>

#include "plugins/instance_claim.h"
#include "plugins/plugins.h"
#include "shell/app.h"

namespace qv::plugins {
namespace {

class SingleInstancePlugin final : public shell::Plugin {
 public:
  SingleInstancePlugin(SecondInstanceFn fn, std::string id) : fn_(std::move(fn)), id_(std::move(id)) {}

  std::string name() const override { return "single-instance"; }
  bool handle(const std::string&, shell::Request&) override { return false; }

  Status initialize(shell::App& app) override {
    shell::App* a = &app;
    SecondInstanceFn fn = fn_;
    // The endpoint only takes the hand-over; the callback runs later on the
    // main thread, so the endpoint's thread never waits for the event loop
    // (which may itself be waiting for that thread to stop).
    Claim claim = claim_instance(id_, this_process(), [a, fn](const Handover& h) -> Status {
      a->runtime().spawn_blocking([a, fn, h] {
        (void)a->run_on_main_thread([&] {
          if (fn) fn(*a, h.argv, h.cwd);
        });
      });
      return {};
    });
    if (claim.state == Claim::State::HandedOver) app.exit_now(0);
    if (claim.state == Claim::State::Failed) {
      std::fprintf(stderr, "Quorvane is already running, but %s\n", claim.message.c_str());
      app.exit_now(1);
    }
    if (claim.state == Claim::State::Unavailable)
      std::fprintf(stderr, "single instance: not guarded (%s)\n", claim.message.c_str());
    endpoint_ = std::move(claim.endpoint);
    return {};
  }

  void on_run_event(shell::App&, const shell::RunEvent& event) override {
    // No hand-over may reach an application that is ending.
    if (event.kind == shell::RunEvent::Kind::Exit) endpoint_.reset();
  }

 private:
  SecondInstanceFn fn_;
  std::string id_;
  std::unique_ptr<InstanceEndpoint> endpoint_;
};

}  // namespace

std::unique_ptr<shell::Plugin> single_instance(SecondInstanceFn on_second_instance, std::string id) {
  return std::make_unique<SingleInstancePlugin>(std::move(on_second_instance), std::move(id));
}

}  // namespace qv::plugins

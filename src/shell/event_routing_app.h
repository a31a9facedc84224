#pragma once
// The event half of App that both backends share: emits become routed events,
// and core listeners hear every routed event after the pages got it.

#include <string>

#include "shell/app.h"
#include "shell/listener_registry.h"

namespace qv::shell {

class EventRoutingApp : public App {
 public:
  void emit(const std::string& event, const Json& payload) final { route_event(Event{event, payload, ""}, nullptr); }
  void emit_to(const std::string& label, const std::string& event, const Json& payload) final {
    route_event(Event{event, payload, ""}, &label);
  }
  ListenerId listen(const std::string& event, EventHandler handler) final {
    return listeners_.add(event, std::move(handler), false);
  }
  ListenerId once(const std::string& event, EventHandler handler) final {
    return listeners_.add(event, std::move(handler), true);
  }
  void unlisten(ListenerId id) final { listeners_.remove(id); }

  // Delivers to every page, or only to target's, then to the core listeners.
  void route_event(const Event& event, const std::string* target) {
    deliver_to_pages(event, target);
    listeners_.dispatch(event);
  }

 protected:
  virtual void deliver_to_pages(const Event& event, const std::string* target) = 0;

 private:
  ListenerRegistry listeners_;
};

}  // namespace qv::shell

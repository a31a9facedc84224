/*
 * Implements the page side of a fake window. FakeCallSink stores the first answer a Responder
 * gives into its FakeCall and wakes its waiters. FakePage turns invokes and emits into calls on
 * its app, which it holds weakly, so once the app is gone invokes come back rejected and emits are
 * dropped. Delivered events are recorded first and then passed to the listener registry.
 */
#include "shell/fake/fake_page.h"

#include "shell/fake/fake_app.h"

namespace qv::shell::fake {

class FakeCallSink final : public Responder::Sink {
 public:
  explicit FakeCallSink(std::shared_ptr<FakeCall> call) : call_(std::move(call)) {}
  void value(const Json& value) override { set(FakeAnswer::Kind::Value, value); }
  void string(std::string text) override { set(FakeAnswer::Kind::String, Json(std::move(text))); }
  void error(const Json& error) override { set(FakeAnswer::Kind::Error, error); }

 private:
  // Every answer is counted, but only the first sets kind and value, so a double reply shows as
  // answers above 1. Waiters are woken after unlocking.
  void set(FakeAnswer::Kind kind, Json value) {
    {
      std::lock_guard lock(call_->mutex_);
      if (call_->answer_.answers++ == 0) {
        call_->answer_.kind = kind;
        call_->answer_.value = std::move(value);
      }
    }
    call_->cv_.notify_all();
  }
  std::shared_ptr<FakeCall> call_;
};

FakeAnswer FakeCall::answer() const {
  std::lock_guard lock(mutex_);
  return answer_;
}

bool FakeCall::answered() const {
  std::lock_guard lock(mutex_);
  return answer_.kind != FakeAnswer::Kind::Pending;
}

// Returns at once when already answered; on timeout the answer is still Pending.
FakeAnswer FakeCall::wait(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  cv_.wait_for(lock, timeout, [&] { return answer_.kind != FakeAnswer::Kind::Pending; });
  return answer_;
}

std::shared_ptr<Responder::Sink> make_call_sink(std::shared_ptr<FakeCall> call) {
  return std::make_shared<FakeCallSink>(std::move(call));
}

FakePage::FakePage(std::weak_ptr<FakeApp> app, std::string label) : app_(std::move(app)), label_(std::move(label)) {}

std::shared_ptr<FakeCall> FakePage::invoke(const std::string& command, Json args) {
  auto app = app_.lock();
  if (!app) {
    auto call = std::make_shared<FakeCall>();
    // The call comes back already rejected, with the text as a JSON string.
    Responder(make_call_sink(call)).reject(Json("the application is gone"));
    return call;
  }
  return app->invoke_as(label_, command, std::move(args));
}

std::shared_ptr<FakeCall> FakePage::invoke_text(const std::string& command, std::string text) {
  auto app = app_.lock();
  if (!app) {
    auto call = std::make_shared<FakeCall>();
    Responder(make_call_sink(call)).reject(Json("the application is gone"));
    return call;
  }
  return app->invoke_text_as(label_, command, std::move(text));
}

// Blocks for up to the default ten-second wait.
FakeAnswer FakePage::call(const std::string& command, Json args) { return invoke(command, std::move(args))->wait(); }

ListenerId FakePage::listen(const std::string& event, EventHandler handler) {
  return listeners_.add(event, std::move(handler), false);
}
ListenerId FakePage::once(const std::string& event, EventHandler handler) {
  return listeners_.add(event, std::move(handler), true);
}
void FakePage::unlisten(ListenerId id) { listeners_.remove(id); }

void FakePage::emit(const std::string& event, const Json& payload) {
  // The source is this page's label. The null target names no receiver, unlike emit_to, which
  // passes one.
  if (auto app = app_.lock()) app->route_event(Event{event, payload, label_}, nullptr);
}

void FakePage::emit_to(const std::string& label, const std::string& event, const Json& payload) {
  if (auto app = app_.lock()) app->route_event(Event{event, payload, label_}, &label);
}

std::vector<Event> FakePage::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<Event> FakePage::received(const std::string& event) const {
  std::lock_guard lock(mutex_);
  std::vector<Event> out;
  for (const auto& e : received_)
    if (e.name == event) out.push_back(e);
  return out;
}

// The event is recorded before dispatch and dispatched unlocked, so a listener can read received()
// and see this event.
void FakePage::deliver(const Event& event) {
  {
    std::lock_guard lock(mutex_);
    received_.push_back(event);
  }
  listeners_.dispatch(event);
}

}  // namespace qv::shell::fake

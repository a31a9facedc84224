#pragma once
// The page side of one fake window: invoke with an exactly-once answer, event
// listeners, and emit/emitTo as a page would do them.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/json.h"
#include "shell/events.h"
#include "shell/listener_registry.h"

namespace qv::shell::fake {

class FakeApp;

struct FakeAnswer {
  enum class Kind { Pending, Value, String, Error };
  Kind kind = Kind::Pending;
  // Value: the reply; String: the text as a JSON string; Error: the error value.
  Json value;
  int answers = 0;  // answers that reached the page; the responder allows one
  bool ok() const { return kind == Kind::Value || kind == Kind::String; }
  bool pending() const { return kind == Kind::Pending; }
  // The error text, or "" when the error is no string (or there is none).
  std::string error_text() const {
    return kind == Kind::Error && value.is_string() ? value.get<std::string>() : std::string();
  }
};

// One invoke in flight. Synchronous commands answer before invoke returns;
// asynchronous ones answer later from the runtime.
class FakeCall {
 public:
  FakeAnswer answer() const;
  bool answered() const;
  // Waits for the answer; after the timeout the still pending answer is
  // returned (the timeout only keeps a broken test from hanging).
  FakeAnswer wait(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  friend class FakeCallSink;
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  FakeAnswer answer_;
};

class FakePage {
 public:
  FakePage(std::weak_ptr<FakeApp> app, std::string label);

  const std::string& label() const { return label_; }

  std::shared_ptr<FakeCall> invoke(const std::string& command, Json args = Json::object());
  // The arguments as the JSON text a page's bridge sends.
  std::shared_ptr<FakeCall> invoke_text(const std::string& command, std::string text);
  // invoke, then wait for the answer.
  FakeAnswer call(const std::string& command, Json args = Json::object());

  ListenerId listen(const std::string& event, EventHandler handler);
  ListenerId once(const std::string& event, EventHandler handler);
  void unlisten(ListenerId id);
  void emit(const std::string& event, const Json& payload = nullptr);
  void emit_to(const std::string& label, const std::string& event, const Json& payload = nullptr);

  // Every event delivered to this page (listened to or not), oldest first.
  std::vector<Event> received() const;
  std::vector<Event> received(const std::string& event) const;

  // Called by the app: one event reaches this page.
  void deliver(const Event& event);

 private:
  std::weak_ptr<FakeApp> app_;
  std::string label_;
  ListenerRegistry listeners_;
  mutable std::mutex mutex_;
  std::vector<Event> received_;
};

using FakePagePtr = std::shared_ptr<FakePage>;

}  // namespace qv::shell::fake

#pragma once
// One page-to-core request. The responder takes exactly one answer; an answer
// after the first is dropped.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "shell/byte_arrays.h"

namespace qv::shell {

class App;

class Responder {
 public:
  // The sink receives either a JSON value (ok) or an error value: a JSON string
  // for text errors, an object for coded errors.
  struct Sink {
    virtual ~Sink() = default;
    virtual void value(const Json& value) = 0;
    // A text reply built directly as a string value: avoids JSON round trips
    // for large replies such as Base64 images.
    virtual void string(std::string text) = 0;
    // A reply already written as JSON text, so that a large one (an image as
    // an array of numbers) never becomes a tree of millions of values here.
    // Sinks that inspect values see it parsed.
    virtual void json(std::string text) { value(Json::parse(text)); }
    // A JSON reply whose long byte arrays (an image) come apart from its
    // text, so that no one writes or parses them as numbers. Sinks that do
    // not carry bytes see the whole text.
    virtual void json_with_bytes(SplitJson reply) { json(join_byte_arrays(reply)); }
    virtual void error(const Json& error) = 0;
  };

  Responder() = default;
  explicit Responder(std::shared_ptr<Sink> sink) : state_(std::make_shared<State>(std::move(sink))) {}

  void resolve(const Json& value) const {
    if (auto sink = take()) sink->value(value);
  }
  void resolve_string(std::string text) const {
    if (auto sink = take()) sink->string(std::move(text));
  }
  void resolve_json(std::string text) const {
    if (auto sink = take()) sink->json(std::move(text));
  }
  void resolve_json_with_bytes(SplitJson reply) const {
    if (auto sink = take()) sink->json_with_bytes(std::move(reply));
  }
  void reject(const Json& error) const {
    if (auto sink = take()) sink->error(error);
  }
  bool answered() const { return !state_ || state_->answered.load(); }

 private:
  struct State {
    explicit State(std::shared_ptr<Sink> s) : sink(std::move(s)) {}
    std::atomic<bool> answered{false};
    std::shared_ptr<Sink> sink;
  };
  std::shared_ptr<Sink> take() const {
    if (!state_ || state_->answered.exchange(true)) return nullptr;
    return std::move(state_->sink);
  }
  std::shared_ptr<State> state_;
};

// Byte arrays a page sent beside its argument text, each as Base64 (an
// image's bytes): in the arguments each stands as the string `marker`
// followed by its index.
struct ByteArgs {
  std::string marker;
  std::vector<std::vector<uint8_t>> arrays;
};

struct Request {
  std::string command;
  // The argument object (camelCase keys). A raw byte payload, which the shell
  // admits but no command reads, arrives in raw instead.
  Json args = Json::object();
  std::optional<std::vector<uint8_t>> raw;
  // Argument text too large to decode on the delivering thread (the GTK main
  // thread): the dispatcher decodes it in the command's task, or hands it to
  // an arm that reads it as a stream. When set, args is empty.
  std::shared_ptr<const std::string> args_text;
  // Set when the page sent byte arrays apart; readers of the argument tree
  // get them back in place through restore_byte_args (bridge_payload.h).
  std::shared_ptr<ByteArgs> byte_args;
  // Label of the window whose webview sent the request; empty when the sender
  // is no window's own webview.
  std::string window_label;
  std::shared_ptr<App> app;
  Responder responder;
};

// Returns true when the handler took the request (and will answer it).
using InvokeHandler = std::function<bool(Request&)>;

}  // namespace qv::shell

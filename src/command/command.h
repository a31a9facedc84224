#pragma once
// What a command arm sees: the request, typed argument reading with the
// dispatcher's exact error texts, and the answer helpers. Arms live with their
// module; the dispatcher's one table (src/app) names each arm and its mode.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "command/json_read.h"
#include "shell/app.h"
#include "shell/request.h"

namespace qv::command {

// Sync: runs on the delivering thread and must not wait.
// Async: a short task on the runtime's fixed workers.
// Blocking: a task on the runtime's blocking pool, for arms that sleep, poll
// or wait on a capture, a child process or a file; the fixed workers stay
// free for everything else.
enum class Mode { Sync, Async, Blocking };

// An arm reads its arguments, runs the body and answers the request exactly
// once. The dispatcher moves the request into the task of an Async or
// Blocking arm.
using Arm = void (*)(shell::Request& request);

// How an arm takes argument text that arrived too large to decode where it
// arrived: decoded into the request by the dispatcher in the arm's task, or
// left as text for an arm that reads it as a stream (a large byte array).
enum class ArgText { Decoded, Streamed };

struct CommandRow {
  std::string_view name;
  Mode mode;
  Arm arm;
  ArgText arg_text = ArgText::Decoded;
};

// Error texts of the argument layer.
// "invalid args `key` for command `name`: cause"
std::string invalid_args(std::string_view command, std::string_view key, std::string_view cause);
// "command name missing required key key"
std::string missing_key(std::string_view command, std::string_view key);
// "command name expected a value for key key but the IPC call used a bytes payload"
std::string bytes_payload(std::string_view command, std::string_view key);

// Reads the arguments of one request in the order the arm asks for them.
// Every failure is the complete text the page receives.
class Args {
 public:
  explicit Args(const shell::Request& request) : request_(request) {}

  template <class T>
  Result<T> get(std::string_view key) const {
    const Json* v = nullptr;
    if (auto fail = lookup(key, /*optional=*/false, v)) return Err{*fail};
    auto r = JsonReader<T>::read(*v);
    if (!r.ok()) return Err{invalid_args(request_.command, key, r.error())};
    return std::move(r).value();
  }

  // null and a missing key both mean absent.
  template <class T>
  Result<std::optional<T>> optional(std::string_view key) const {
    const Json* v = nullptr;
    if (auto fail = lookup(key, /*optional=*/true, v)) return Err{*fail};
    if (!v || v->is_null()) return std::optional<T>{};
    auto r = JsonReader<T>::read(*v);
    if (!r.ok()) return Err{invalid_args(request_.command, key, r.error())};
    return std::optional<T>(std::move(r).value());
  }

  // The label of the calling window; refused when the sender is no window's
  // own webview.
  Result<std::string> caller_window() const;

  template <class T>
  Result<std::shared_ptr<T>> state(std::string_view param) const {
    auto s = request_.app ? request_.app->state<T>() : nullptr;
    if (!s) return Err{state_not_managed(param)};
    return s;
  }

  const shell::Request& request() const { return request_; }

 private:
  // Returns the failure text, if any; sets v to the value (nullptr if absent).
  std::optional<std::string> lookup(std::string_view key, bool optional, const Json*& v) const;
  std::string state_not_managed(std::string_view param) const;
  const shell::Request& request_;
};

// Answer helpers.
inline void answer_null(shell::Request& r) { r.responder.resolve(nullptr); }
inline void answer_text_error(shell::Request& r, const std::string& text) { r.responder.reject(text); }

template <class T>
void answer(shell::Request& r, const Result<T>& result) {
  if (result.ok()) {
    r.responder.resolve(Json(result.value()));
  } else {
    r.responder.reject(Json(result.error()));
  }
}

}  // namespace qv::command

// Evaluates a Result-returning read inside an arm; on failure answers the
// request with the error text and returns from the arm.
#define QV_ARG(var, expr)                                    \
  auto var##_result = (expr);                                \
  if (!var##_result.ok()) {                                  \
    request.responder.reject(Json(var##_result.error()));    \
    return;                                                  \
  }                                                          \
  auto var = std::move(var##_result).value()

/*
 * Builds the argument layer's error texts and looks up Args keys in the request's JSON args,
 * setting v only when args is an object that holds the key.
 */
#include "command/command.h"

namespace qv::command {

std::string invalid_args(std::string_view command, std::string_view key, std::string_view cause) {
  std::string s = "invalid args `";
  s.append(key).append("` for command `").append(command).append("`: ").append(cause);
  return s;
}

std::string missing_key(std::string_view command, std::string_view key) {
  std::string s = "command ";
  s.append(command).append(" missing required key ").append(key);
  return s;
}

std::string bytes_payload(std::string_view command, std::string_view key) {
  std::string s = "command ";
  s.append(command).append(" expected a value for key ").append(key).append(
      " but the IPC call used a bytes payload");
  return s;
}

std::optional<std::string> Args::lookup(std::string_view key, bool optional, const Json*& v) const {
  v = nullptr;
  // A raw bytes payload has no keys, so an optional read sees the key as absent; a required read
  // fails with the bytes-payload text nested inside invalid_args.
  if (request_.raw) {
    if (optional) return std::nullopt;
    return invalid_args(request_.command, key, bytes_payload(request_.command, key));
  }
  if (request_.args.is_object()) {
    auto it = request_.args.find(std::string(key));
    if (it != request_.args.end()) v = &*it;
  }
  // Args that are no object count as missing, e.g. args [1] with a required key yields the
  // missing-key text.
  if (!v && !optional) return invalid_args(request_.command, key, missing_key(request_.command, key));
  return std::nullopt;
}

Result<std::string> Args::caller_window() const {
  if (request_.window_label.empty()) return Err{std::string("current webview is not a window's webview")};
  return request_.window_label;
}

std::string Args::state_not_managed(std::string_view param) const {
  std::string s = "state not managed for field `";
  s.append(param).append("` on command `").append(request_.command).append("`");
  return s;
}

}  // namespace qv::command

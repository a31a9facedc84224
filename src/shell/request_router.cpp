/*
 * Plugin-prefixed commands are split into a plugin name and a command, then handed to the plugin
 * with that name; all other commands go to the application handler. Plugin requests get their
 * arguments fully decoded first. A decode error, an untaken request or an exception becomes a
 * rejection.
 */
#include "shell/request_router.h"

#include <exception>

#include "shell/bridge_payload.h"

namespace qv::shell {
namespace {
constexpr std::string_view kPluginPrefix = "plugin:";
}

std::string command_not_found(const std::string& name) { return "Command " + name + " not found"; }

RequestRouter::RequestRouter(std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler handler)
    : plugins_(std::move(plugins)), handler_(std::move(handler)) {}

bool RequestRouter::route_plugin(Request& request) const {
  // Plugins read decoded arguments only; the rare large one is decoded here.
  if (auto restored = restore_byte_args(request); !restored.ok()) {
    request.responder.reject(Json(restored.error()));
    return true;
  }
  if (request.args_text) {
    auto args = decode_invoke_args(*request.args_text);
    // Cleared before the result is checked, so the request never carries both argument text and a
    // decoded tree, even on failure.
    request.args_text.reset();
    if (!args.ok()) {
      request.responder.reject(Json(args.error()));
      return true;
    }
    request.args = std::move(*args);
  }
  std::string_view rest(request.command);
  // Splits at the first bar, so "plugin:fs|read|x" gives plugin "fs" and command "read|x"; with no
  // bar, no plugin can take the request.
  rest.remove_prefix(kPluginPrefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) return false;
  std::string name(rest.substr(0, bar));
  std::string command(rest.substr(bar + 1));
  for (const auto& plugin : plugins_) {
    if (plugin->name() == name) return plugin->handle(command, request);
  }
  return false;
}

void RequestRouter::route(Request& request) const {
  // The responder is shared by copies, so this one still sees the answer after
  // a handler moved the request into a task.
  Responder responder = request.responder;
  std::string name = request.command;
  try {
    bool taken = request.command.starts_with(kPluginPrefix) ? route_plugin(request)
                                                            : (handler_ && handler_(request));
    // A reject after an earlier answer is dropped by the responder, so this never replaces a reply
    // a handler already sent.
    if (!taken) responder.reject(Json(command_not_found(name)));
  } catch (const std::exception& e) {
    responder.reject(Json(std::string(e.what())));
  } catch (...) {
    responder.reject(Json("command " + name + " failed"));
  }
}

}  // namespace qv::shell

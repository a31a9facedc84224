#include "app/dispatcher.h"

#include <exception>
#include <memory>
#include <string>
#include <unordered_map>

#include "shell/app.h"
#include "shell/bridge_payload.h"

namespace qv::app {
namespace {

// An arm that throws has a fault; its request is answered with the fault so
// the page's call never hangs and nothing crosses the command boundary.
void run_arm(const command::CommandRow& row, shell::Request& request) {
  // Byte arrays sent apart go back into the tree, unless the arm reads them itself.
  if (row.arg_text == command::ArgText::Decoded) {
    if (auto restored = shell::restore_byte_args(request); !restored.ok())
      return request.responder.reject(Json(restored.error()));
  }
  if (request.args_text && row.arg_text == command::ArgText::Decoded) {
    auto args = shell::decode_invoke_args(*request.args_text);
    request.args_text.reset();
    if (!args.ok()) return request.responder.reject(Json(args.error()));
    request.args = std::move(*args);
  }
  try {
    row.arm(request);
  } catch (const std::exception& e) {
    request.responder.reject(Json("command " + std::string(row.name) + " failed: " + e.what()));
  } catch (...) {
    request.responder.reject(Json("command " + std::string(row.name) + " failed"));
  }
}

}  // namespace

const command::CommandRow* find_command(std::string_view name) {
  static const auto index = [] {
    std::unordered_map<std::string_view, const command::CommandRow*> map;
    for (const auto& row : command_table()) map.emplace(row.name, &row);
    return map;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

bool invoke_handler(shell::Request& request) {
  const command::CommandRow* row = find_command(request.command);
  if (!row) return false;
  if (row->mode == command::Mode::Sync) {
    run_arm(*row, request);
    return true;
  }
  auto app = request.app;
  auto moved = std::make_shared<shell::Request>(std::move(request));
  auto task = [row, moved] { run_arm(*row, *moved); };
  if (row->mode == command::Mode::Blocking)
    app->runtime().spawn_blocking(std::move(task));
  else
    app->runtime().spawn(std::move(task));
  return true;
}

}  // namespace qv::app

// An overlay window fetches, takes or releases the frozen image of its
// monitor. Only the named window itself, with the continuation of the
// capture that made it, gets an answer other than null.
#include "app/dispatcher_commands.h"
#include "app/state/overlay_registry.h"
#include "command/command.h"

namespace qv::app {

LockedOverlayRegistry lock_overlay_registry() {
  static std::mutex mutex;
  static OverlayRegistry registry;
  return LockedOverlayRegistry(std::unique_lock(mutex), &registry);
}

namespace {

enum class ImageOp { Take, Get, Clear };

void overlay_image_arm(shell::Request& request, ImageOp op) {
  command::Args args(request);
  QV_ARG(caller, args.caller_window());
  QV_ARG(label, args.get<std::string>("windowLabel"));
  QV_ARG(continuation, args.get<capture::CaptureContinuation>("continuation"));
  if (caller != label) return request.responder.resolve(nullptr);

  auto registry = lock_overlay_registry();
  auto it = registry->find(label);
  if (it == registry->end() || !(it->second.continuation == continuation)) return request.responder.resolve(nullptr);
  switch (op) {
    case ImageOp::Take: {
      if (it->second.image.empty()) return request.responder.resolve(nullptr);
      std::string image = std::move(it->second.image);
      it->second.image.clear();
      return request.responder.resolve_string(std::move(image));
    }
    case ImageOp::Get:
      if (it->second.image.empty()) return request.responder.resolve(nullptr);
      return request.responder.resolve_string(it->second.image);
    case ImageOp::Clear:
      // Every overlay of the same capture: their images end together.
      for (auto& [other, entry] : *registry) {
        if (entry.continuation == continuation) entry.image.clear();
      }
      return request.responder.resolve(nullptr);
  }
}

}  // namespace

void take_screenshot_data_arm(shell::Request& request) { overlay_image_arm(request, ImageOp::Take); }
void get_screenshot_data_arm(shell::Request& request) { overlay_image_arm(request, ImageOp::Get); }
void clear_screenshot_data_arm(shell::Request& request) { overlay_image_arm(request, ImageOp::Clear); }

}  // namespace qv::app

/*
 * Adapts the overlay registry functions to the capture clean-up interface: each override forwards
 * to the overlay function of the same name, and every call makes a new instance.
 */
#include "overlay/cleanup_hook.h"

#include "overlay/overlay_registries.h"

namespace qv::overlay {
namespace {

class RegistryCleanup final : public capture::OverlayCleanup {
 public:
  void cancel_overlay_startup() override { overlay::cancel_overlay_startup(); }
  void clear_overlay_registries() override { overlay::clear_overlay_registries(); }
};

}  // namespace

std::shared_ptr<capture::OverlayCleanup> make_overlay_cleanup() { return std::make_shared<RegistryCleanup>(); }

}  // namespace qv::overlay

#pragma once
// The process-wide overlay registry: one entry per overlay window label with
// the frozen image of its monitor and the capture that made the window. The
// overlay windows create and remove entries; the frozen-image commands read,
// take or empty the images.

#include <map>
#include <mutex>
#include <string>

#include "capture/session/capture_types.h"

namespace qv::app {

struct OverlayEntry {
  std::string image;  // PNG data URL; empty once taken or cleared
  capture::CaptureContinuation continuation;
};

using OverlayRegistry = std::map<std::string, OverlayEntry>;

// Exclusive access to the registry, created empty on first use.
class LockedOverlayRegistry {
 public:
  OverlayRegistry& operator*() const { return *registry_; }
  OverlayRegistry* operator->() const { return registry_; }

 private:
  friend LockedOverlayRegistry lock_overlay_registry();
  LockedOverlayRegistry(std::unique_lock<std::mutex> lock, OverlayRegistry* registry)
      : lock_(std::move(lock)), registry_(registry) {}
  std::unique_lock<std::mutex> lock_;
  OverlayRegistry* registry_;
};

LockedOverlayRegistry lock_overlay_registry();

}  // namespace qv::app

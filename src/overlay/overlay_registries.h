#pragma once
// The process-wide state of the region overlays, shared by the start-ups, the
// overlay pages' commands, the closing commands and the capture clean-up:
//  - the screenshot store: label -> frozen image, monitor and capture;
//  - the label list: the overlay windows in the order they were built;
//  - the start-up generation: tells a running start-up whether it is current;
//  - the ready-listener slot: the one native "overlay-window-ready" listener.
// Each has its own mutex. Lock order where two are held: start-up, then the
// coordinator, then the store, then the labels; the slot only after start-up.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "capture/session/capture_types.h"
#include "screenshot/overlay_capture.h"
#include "shell/app.h"

namespace qv::overlay {

inline constexpr const char* kStartupCancelled = "Capture overlay startup was cancelled";

using screenshot::OverlayMonitorGeometry;
using capture::CaptureContinuation;

struct OverlayEntry {
  std::string image_data_url;  // empty once taken or cleared; the entry stays
  std::optional<OverlayMonitorGeometry> monitor;
  CaptureContinuation continuation;
};

using OverlayStore = std::map<std::string, OverlayEntry>;
using OverlayLabels = std::vector<std::string>;

template <class T>
class Locked {
 public:
  Locked(std::unique_lock<std::mutex> lock, T* value) : lock_(std::move(lock)), value_(value) {}
  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  std::unique_lock<std::mutex> lock_;
  T* value_;
};

Locked<OverlayStore> lock_overlay_registry();
Locked<OverlayLabels> lock_overlay_labels();
Locked<uint64_t> lock_overlay_startup();
Locked<std::optional<shell::ListenerId>> lock_overlay_ready_listener_slot();

// Writers.
void insert_overlay_entry(const std::string& label, OverlayEntry entry);
void remove_overlay_entry(const std::string& label);
void append_overlay_label(const std::string& label);
void reset_overlay_registries(const std::string& label, OverlayEntry entry);
void clear_overlay_registries();

// Start-up generation.
Status overlay_startup_cancelled_error(uint64_t current, uint64_t expected);
Status check_overlay_startup_current(uint64_t expected);
void cancel_overlay_startup();

// Ready-listener slot.
void remove_overlay_ready_listener(shell::App& app);
void set_overlay_ready_listener(shell::ListenerId id);

// Readers behind the overlay pages' commands. A page reaches only its own
// window's entry, and only with the continuation of the capture that made it.
std::optional<std::string> copy_overlay_image(const std::string& caller, const std::string& label,
                                              const CaptureContinuation& c);
std::optional<std::string> take_overlay_image(const std::string& caller, const std::string& label,
                                              const CaptureContinuation& c);
void clear_capture_overlay_images(const std::string& caller, const std::string& label, const CaptureContinuation& c);
std::optional<OverlayMonitorGeometry> overlay_monitor_for_window(const std::string& caller, const std::string& label,
                                                                 const CaptureContinuation& c);
std::optional<CaptureContinuation> overlay_continuation_for_window(const std::string& caller);
bool overlay_entry_matches(const std::string& label, const CaptureContinuation& c);
bool overlay_entries_all_belong_to(const CaptureContinuation& c);

// {"id", "width", "height", "x", "y"}
Json to_json(const OverlayMonitorGeometry& m);

}  // namespace qv::overlay

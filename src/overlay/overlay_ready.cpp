/*
 * Tracks overlay readiness through one shared watch, held by both the event listener and a
 * detached timeout thread, so the watch lives until the later of the two lets go. Each accepted
 * report raises an atomic count, and the report that reaches the number of captured monitors runs
 * the foreground fix-up and removes the listener. The timeout thread sleeps on the overlay clock,
 * then applies the same fix-up if the count is still short. Both paths stop once the start-up
 * generation has moved on.
 */
#include "overlay/overlay_ready.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "command/json_read.h"
#include "overlay/focus_fixup.h"
#include "overlay/overlay_context.h"

namespace qv::overlay {
namespace {

using namespace std::chrono_literals;

constexpr auto kFocusTimeout = 5s;

struct OverlayReadyWatch {
  // Weak, so the watch kept by the detached thread does not keep the app alive; if the app is
  // gone, the fix-up is skipped.
  std::weak_ptr<shell::App> app;
  std::vector<std::string> labels;
  std::string target;
  std::atomic<uint32_t> ready{0};
  // Set from the number of capture records; with 3 records, the report from the third distinct
  // window triggers the fix-up.
  uint32_t expected = 0;
  CaptureContinuation continuation;
  uint64_t generation = 0;
  std::mutex reported_mutex;
  std::set<std::string> reported;
};

std::optional<OverlayReadyPayload> read_parts(const Json& label, const Json& continuation) {
  if (!label.is_string()) return std::nullopt;
  auto c = command::JsonReader<CaptureContinuation>::read(continuation);
  if (!c.ok()) return std::nullopt;
  return OverlayReadyPayload{label.get<std::string>(), *c};
}

void on_ready(const std::shared_ptr<OverlayReadyWatch>& watch, const shell::Event& event) {
  if (!check_overlay_startup_current(watch->generation).ok()) return;
  auto payload = read_overlay_ready_payload(event.payload);
  if (!payload) return;
  const auto& labels = watch->labels;
  if (std::find(labels.begin(), labels.end(), payload->window_label) == labels.end()) return;
  if (!(payload->continuation == watch->continuation)) return;
  // Pages speak only for their own window.
  if (event.source != payload->window_label) return;
  {
    std::lock_guard lock(watch->reported_mutex);
    // insert answers false for a label that is already present, so a repeated report is dropped
    // before it can touch the count.
    if (!watch->reported.insert(payload->window_label).second) return;
  }
  uint32_t count = watch->ready.fetch_add(1) + 1;
  if (count < watch->expected) return;
  auto app = watch->app.lock();
  if (!app) return;
  force_foreground_window(*app, watch->labels, watch->target);
  remove_overlay_ready_listener(*app);
}

void run_overlay_focus_timeout(const std::shared_ptr<OverlayReadyWatch>& watch) {
  overlay_clock().sleep_for(kFocusTimeout);
  if (!check_overlay_startup_current(watch->generation).ok()) return;
  uint32_t ready = watch->ready.load();
  if (ready >= watch->expected) return;
  overlay_diagnostic("[win32_focus] Timeout: " + std::to_string(ready) + "/" + std::to_string(watch->expected) +
                     " overlays ready, applying fixup anyway");
  if (auto app = watch->app.lock()) force_foreground_window(*app, watch->labels, watch->target);
}

}  // namespace

std::optional<OverlayReadyPayload> read_overlay_ready_payload(const Json& payload) {
  if (payload.is_array()) {
    if (payload.size() != 2) return std::nullopt;
    return read_parts(payload[0], payload[1]);
  }
  if (!payload.is_object() || !payload.contains("windowLabel") || !payload.contains("continuation"))
    return std::nullopt;
  return read_parts(payload["windowLabel"], payload["continuation"]);
}

Status await_overlay_ready(shell::App& app, uint64_t generation,
                           const std::vector<screenshot::OverlayMonitorCapture>& records,
                           const std::vector<std::string>& labels, const CaptureContinuation& continuation) {
  // The generation lock is held through the whole registration, so a cancel cannot fall between
  // the check and the storing of the listener.
  auto startup = lock_overlay_startup();
  if (auto s = overlay_startup_cancelled_error(*startup, generation); !s.ok()) return s;
  // Drops a listener left by an earlier start-up, so the slot never holds more than one listener.
  remove_overlay_ready_listener(app);
  auto watch = std::make_shared<OverlayReadyWatch>();
  watch->app = app.weak_from_this();
  watch->labels = labels;
  watch->target = labels.empty() ? std::string() : labels.front();
  watch->expected = static_cast<uint32_t>(records.size());
  watch->continuation = continuation;
  watch->generation = generation;
  auto id = app.listen("overlay-window-ready", [watch](const shell::Event& e) { on_ready(watch, e); });
  std::thread([watch] { run_overlay_focus_timeout(watch); }).detach();
  set_overlay_ready_listener(id);
  return {};
}

}  // namespace qv::overlay

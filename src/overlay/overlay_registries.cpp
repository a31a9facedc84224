/*
 * Keeps the four pieces of overlay state as separate function-local statics, each a value beside
 * its own mutex and reachable only through Locked guards that hold the lock for as long as they
 * live. The page-facing readers first require that the caller is the label it names, then that the
 * stored entry's continuation equals the one given; any failed check answers nothing rather than
 * an error. The start-up generation is a counter that cancelling bumps, so each start-up holding
 * an older value sees itself as cancelled.
 */
#include "overlay/overlay_registries.h"

namespace qv::overlay {
namespace {

template <class T>
struct Registry {
  std::mutex mutex;
  T value{};
  // The unique_lock moves into the guard, so the mutex stays held until the Locked is destroyed; a
  // temporary guard, as in the one-line writers below, unlocks at the end of its statement.
  Locked<T> lock() { return Locked<T>(std::unique_lock(mutex), &value); }
};

Registry<OverlayStore>& store() {
  static Registry<OverlayStore> r;
  return r;
}
Registry<OverlayLabels>& labels() {
  static Registry<OverlayLabels> r;
  return r;
}
Registry<uint64_t>& generation() {
  static Registry<uint64_t> r;
  return r;
}
Registry<std::optional<shell::ListenerId>>& ready_slot() {
  static Registry<std::optional<shell::ListenerId>> r;
  return r;
}

// The entry a page may act on: its own label, the capture's continuation.
OverlayEntry* gated_entry(OverlayStore& s, const std::string& label, const CaptureContinuation& c) {
  auto it = s.find(label);
  if (it == s.end() || !(it->second.continuation == c)) return nullptr;
  return &it->second;
}

}  // namespace

Locked<OverlayStore> lock_overlay_registry() { return store().lock(); }
Locked<OverlayLabels> lock_overlay_labels() { return labels().lock(); }
Locked<uint64_t> lock_overlay_startup() { return generation().lock(); }
Locked<std::optional<shell::ListenerId>> lock_overlay_ready_listener_slot() { return ready_slot().lock(); }

// operator[] overwrites any entry already stored under the label.
void insert_overlay_entry(const std::string& label, OverlayEntry entry) {
  (*lock_overlay_registry())[label] = std::move(entry);
}

void remove_overlay_entry(const std::string& label) { lock_overlay_registry()->erase(label); }

void append_overlay_label(const std::string& label) { lock_overlay_labels()->push_back(label); }

// The store lock is released before the labels lock is taken, and afterwards each holds exactly
// this one label.
void reset_overlay_registries(const std::string& label, OverlayEntry entry) {
  {
    auto s = lock_overlay_registry();
    s->clear();
    s->emplace(label, std::move(entry));
  }
  auto l = lock_overlay_labels();
  l->clear();
  l->push_back(label);
}

void clear_overlay_registries() {
  lock_overlay_registry()->clear();
  lock_overlay_labels()->clear();
}

Status overlay_startup_cancelled_error(uint64_t current, uint64_t expected) {
  if (current == expected) return {};
  return Err{std::string(kStartupCancelled)};
}

Status check_overlay_startup_current(uint64_t expected) {
  return overlay_startup_cancelled_error(*lock_overlay_startup(), expected);
}

// Each start-up still holding the earlier value now fails its next generation check.
void cancel_overlay_startup() { ++*lock_overlay_startup(); }

void remove_overlay_ready_listener(shell::App& app) {
  auto slot = lock_overlay_ready_listener_slot();
  // exchange empties the slot before unlisten, so a second call finds nothing to remove.
  if (auto id = std::exchange(*slot, std::nullopt)) app.unlisten(*id);
}

void set_overlay_ready_listener(shell::ListenerId id) { *lock_overlay_ready_listener_slot() = id; }

std::optional<std::string> copy_overlay_image(const std::string& caller, const std::string& label,
                                              const CaptureContinuation& c) {
  if (caller != label) return std::nullopt;
  auto s = lock_overlay_registry();
  auto* entry = gated_entry(*s, label, c);
  // An image that was already taken or cleared answers nothing, the same as a refused caller.
  if (!entry || entry->image_data_url.empty()) return std::nullopt;
  return entry->image_data_url;
}

std::optional<std::string> take_overlay_image(const std::string& caller, const std::string& label,
                                              const CaptureContinuation& c) {
  if (caller != label) return std::nullopt;
  auto s = lock_overlay_registry();
  auto* entry = gated_entry(*s, label, c);
  if (!entry || entry->image_data_url.empty()) return std::nullopt;
  // An empty string is left behind, so the image is handed out once while the entry, with its
  // monitor and continuation, stays for later lookups.
  return std::exchange(entry->image_data_url, std::string());
}

void clear_capture_overlay_images(const std::string& caller, const std::string& label,
                                  const CaptureContinuation& c) {
  if (caller != label) return;
  auto s = lock_overlay_registry();
  // The gate checks only the caller's own entry; the entries themselves are kept, and only their
  // images are emptied.
  if (!gated_entry(*s, label, c)) return;
  // Every overlay of the same capture: their images end together.
  for (auto& [_, entry] : *s)
    if (entry.continuation == c) entry.image_data_url.clear();
}

std::optional<OverlayMonitorGeometry> overlay_monitor_for_window(const std::string& caller,
                                                                 const std::string& label,
                                                                 const CaptureContinuation& c) {
  if (caller != label) return std::nullopt;
  auto s = lock_overlay_registry();
  auto* entry = gated_entry(*s, label, c);
  if (!entry) return std::nullopt;
  return entry->monitor;
}

// Takes no continuation, unlike the readers above: it answers which capture the calling window's
// entry belongs to, if it has one.
std::optional<CaptureContinuation> overlay_continuation_for_window(const std::string& caller) {
  auto s = lock_overlay_registry();
  auto it = s->find(caller);
  if (it == s->end()) return std::nullopt;
  return it->second.continuation;
}

bool overlay_entry_matches(const std::string& label, const CaptureContinuation& c) {
  auto s = lock_overlay_registry();
  auto it = s->find(label);
  return it != s->end() && it->second.continuation == c;
}

// An empty store answers true.
bool overlay_entries_all_belong_to(const CaptureContinuation& c) {
  auto s = lock_overlay_registry();
  for (const auto& [_, entry] : *s)
    if (!(entry.continuation == c)) return false;
  return true;
}

Json to_json(const OverlayMonitorGeometry& m) {
  Json out = Json::object();
  out["id"] = m.id;
  out["width"] = m.width;
  out["height"] = m.height;
  out["x"] = m.x;
  out["y"] = m.y;
  return out;
}

}  // namespace qv::overlay

/*
 * FakeWorkerLedger answers the WorkerLedger calls from in-memory maps guarded by one mutex,
 * logging each take_finished, retire and request_stop id so tests can inspect them.
 * CoordinatorFixture builds a CaptureCoordinator over that ledger and writes sessions straight
 * into its locked state, bypassing every coordinator check. edit, session and has_session each
 * hold the lock for a single call.
 */
#pragma once
// Test helpers: a scripted worker registry and quick ways to put the
// coordinator into a given state.

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "capture/session/capture_coordinator.h"

namespace qv::capture::testing {

class FakeWorkerLedger : public WorkerLedger {
 public:
  // Returns a copy of the record filed by finish, or nullopt if none was filed for that id.
  std::optional<WorkerTerminalRecord> status(const Uuid& id) override {
    std::lock_guard l(m);
    auto it = records.find(id);
    if (it == records.end()) return std::nullopt;
    return it->second;
  }
  // Only logs the id and always reports success.
  Status take_finished(const Uuid& id) override {
    std::lock_guard l(m);
    taken.push_back(id);
    return {};
  }
  // Also removes every action whose family owner is this worker. erase returns the following
  // iterator, so the loop advances only when nothing was erased.
  Status retire(const Uuid& id) override {
    std::lock_guard l(m);
    retired.push_back(id);
    for (auto it = family_owner.begin(); it != family_owner.end();)
      it = it->second == id ? family_owner.erase(it) : std::next(it);
    return {};
  }
  std::optional<Uuid> worker_for_action(CaptureAction action) override {
    std::lock_guard l(m);
    auto it = family_owner.find(action);
    if (it == family_owner.end()) return std::nullopt;
    return it->second;
  }
  // The hook is copied under the lock but run after releasing it, so it can call back into the
  // ledger, for example stop_count, without deadlocking on the non-recursive mutex. count includes
  // this stop, so the first call passes 1.
  void request_stop(const Uuid& id) override {
    std::function<void(size_t)> hook;
    size_t count;
    {
      std::lock_guard l(m);
      stops.push_back(id);
      count = stops.size();
      hook = on_stop;
    }
    if (hook) hook(count);
  }

  // Files the ended worker of this continuation as its registry would.
  void finish(const Uuid& worker, const CaptureContinuation& c) {
    std::lock_guard l(m);
    // The continuation's session id and action each fill two fields of the record.
    records[worker] = {true, worker, c.action, c.request_id, c.session_id, c.session_id, c.action};
  }
  size_t stop_count() {
    std::lock_guard l(m);
    return stops.size();
  }

  std::mutex m;
  std::map<Uuid, WorkerTerminalRecord> records;
  std::map<CaptureAction, Uuid> family_owner;
  std::vector<Uuid> taken, retired, stops;
  std::function<void(size_t stops_so_far)> on_stop;
};

struct CoordinatorFixture {
  // ledger is declared before coordinator so it already exists when passed to the constructor.
  std::shared_ptr<FakeWorkerLedger> ledger = std::make_shared<FakeWorkerLedger>();
  std::shared_ptr<CaptureCoordinator> coordinator = std::make_shared<CaptureCoordinator>(ledger);

  // Overwrites any current session without checks and returns the continuation that addresses it.
  CaptureContinuation start(CaptureAction action, CapturePhase phase) {
    CaptureSession s;
    s.request_id = Uuid::random();
    s.session_id = Uuid::random();
    s.action = action;
    s.phase = phase;
    (*coordinator->lock())->session = s;
    return {s.request_id, s.session_id, action};
  }
  // A promoted quick-markup session in phase annotating, owned by this window.
  CaptureContinuation start_markup(const std::string& window = "region-overlay-0") {
    auto c = start(CaptureAction::Markup, CapturePhase::Annotating);
    edit([&](CaptureSession& s) {
      s.active_window_label = window;
      QuickMarkupState qm;
      qm.source_png = {137, 80, 78, 71};
      qm.window_label = window;
      qm.session_id = s.session_id;
      qm.request_id = s.request_id;
      // The crop spans x 1 to 11 and y 2 to 7, inside the 40×30 source bounds.
      qm.source_bounds = {40, 30};
      qm.crop = PixelRect{1, 2, 10, 5};
      s.quick_markup = qm;
    });
    return c;
  }
  template <class F>
  void edit(F&& f) {
    auto locked = coordinator->lock();
    // Requires a session to exist, because the optional is dereferenced unchecked.
    f(*(*locked)->session);
  }
  // Returns a copy, so later coordinator changes are not reflected in it.
  CaptureSession session() { return *(*coordinator->lock())->session; }
  bool has_session() { return (*coordinator->lock())->session.has_value(); }
};

inline LegacyCaptureContinuation legacy(const CaptureContinuation& c) {
  // Dereferences to_legacy_action's optional unchecked, so it suits only actions that have a
  // legacy form.
  return {c.request_id, c.session_id, *to_legacy_action(c.action)};
}

}  // namespace qv::capture::testing

/*
 * Tracks each capture worker as it moves from admission to a live entry and then to finished,
 * collected and retired records, with one mutex over all of it and a background reaper that joins
 * workers once they end. A command admits a worker, which binds its family. It then opens the
 * worker's start gate with a control handle, may request stops, and later takes and retires the
 * filed outcome; only retiring frees the family. Control handles are called only with the mutex
 * released, and the stop-callback state keeps two callers out of one handle at once. Shutdown
 * moves the phase from Open to Closing and, once no entry is live, to Closed.
 */
#include "capture/worker/capture_worker_registry.h"

#include <stdexcept>

#include "capture/worker/worker_message.h"

namespace qv::capture {

std::shared_ptr<CaptureWorkerRegistry> CaptureWorkerRegistry::create(Options options) {
  std::shared_ptr<CaptureWorkerRegistry> registry(new CaptureWorkerRegistry());
  // The registry is already owned by a shared_ptr when start_reaper runs, which weak_from_this and
  // later shared_from_this need.
  if (options.start_reaper) registry->start_reaper();
  return registry;
}

// Wakes an idle reaper so it finds its registry gone and ends.
CaptureWorkerRegistry::~CaptureWorkerRegistry() { reaper_wake_->ring(); }

PoisonableMutex::Guard CaptureWorkerRegistry::lock() {
  auto guard = mutex_.lock();
  // The mark is never cleared here, so every later admission, take and retire fails with
  // supervisor_poisoned.
  if (guard.was_poisoned()) poisoned_.store(true);
  return guard;
}

void CaptureWorkerRegistry::poison_for_testing() {
  try {
    auto guard = mutex_.lock();
    // The throw unwinds through the held guard, the way a faulting holder would leave the mutex;
    // the catch swallows only this exception.
    throw std::runtime_error("injected fault while holding the registry");
  } catch (const std::runtime_error&) {
  }
}

bool CaptureWorkerRegistry::knows_ended(const CaptureWorkerId& id) const {
  // An id that is live, never admitted or evicted from retired gives false.
  return finished_.contains(id) || collected_.contains(id) || retired_.contains(id);
}

std::optional<CaptureWorkerId> CaptureWorkerRegistry::worker_for_family(const CaptureFamily& family) {
  auto guard = lock();
  auto it = families_.find(family);
  if (it == families_.end()) return std::nullopt;
  // A family stays bound through finished and collected until retire or rollback frees it, so an
  // ended worker can still be returned here.
  return it->second;
}

std::optional<CaptureWorkerRecord> CaptureWorkerRegistry::capture_worker_status(const CaptureWorkerId& id) {
  auto guard = lock();
  // Live entries are not searched, so a running worker has no status; the first map holding the id
  // wins.
  for (const RecordMap* map : {&finished_, &collected_, &retired_}) {
    auto it = map->find(id);
    if (it != map->end()) return it->second;
  }
  return std::nullopt;
}

Result<CaptureWorkerRecord, CaptureWorkerError> CaptureWorkerRegistry::take_finished_worker_outcome(
    const CaptureWorkerId& id) {
  // Checked before locking to fail fast, and again after, because taking the lock may itself set
  // the mark.
  if (poisoned()) return Err(CaptureWorkerError::supervisor_poisoned());
  auto guard = lock();
  if (poisoned()) return Err(CaptureWorkerError::supervisor_poisoned());
  // Retired and collected records come back unchanged, so repeated calls return the same record.
  if (auto it = retired_.find(id); it != retired_.end()) return it->second;
  if (auto it = collected_.find(id); it != collected_.end()) return it->second;
  auto it = finished_.find(id);
  // A worker still live, not yet filed by the reaper, also gets unknown_worker here.
  if (it == finished_.end()) return Err(CaptureWorkerError::unknown_worker(id));
  CaptureWorkerRecord record = std::move(it->second);
  finished_.erase(it);
  // Collecting frees neither the family nor capacity; only retiring does.
  collected_.insert_or_assign(id, record);
  return record;
}

Result<CaptureWorkerRecord, CaptureWorkerError> CaptureWorkerRegistry::retire_capture_worker(
    const CaptureWorkerId& id) {
  if (poisoned()) return Err(CaptureWorkerError::supervisor_poisoned());
  auto guard = lock();
  if (poisoned()) return Err(CaptureWorkerError::supervisor_poisoned());
  if (auto it = retired_.find(id); it != retired_.end()) return it->second;
  auto it = collected_.find(id);
  // Any id not collected gets worker_joining, whether it is still live, finished but not taken, or
  // never seen.
  if (it == collected_.end()) return Err(CaptureWorkerError::worker_joining(id));
  CaptureWorkerRecord record = std::move(it->second);
  collected_.erase(it);
  // A family meanwhile bound to another worker keeps that binding.
  if (auto bound = families_.find(record.family); bound != families_.end() && bound->second == id) {
    families_.erase(bound);
  }
  retired_.insert_or_assign(id, record);
  retired_order_.push_back(id);
  // Retired records form a FIFO of at most kRetiredKept: the 257th retirement evicts the oldest,
  // whose status then reads as absent.
  while (retired_order_.size() > kRetiredKept) {
    retired_.erase(retired_order_.front());
    retired_order_.pop_front();
  }
  return record;
}

Status CaptureWorkerRegistry::release_finished_worker(const CaptureWorkerId& id) {
  auto taken = take_finished_worker_outcome(id);
  // A failed take stops before retiring; a successful one is collected and retired in two separate
  // lock holds.
  if (!taken) return Err_text(taken.error().text());
  auto retired = retire_capture_worker(id);
  if (!retired) return Err_text(retired.error().text());
  return {};
}

void CaptureWorkerRegistry::forget_unstarted_worker(const CaptureWorkerId& id) {
  auto guard = lock();
  auto it = live_.find(id);
  // Only an entry still without a control handle is removed; once a handle is installed the worker
  // must end through the reaper. Unknown ids do nothing.
  if (it == live_.end() || it->second.control) return;
  if (auto bound = families_.find(it->second.family); bound != families_.end() && bound->second == id) {
    families_.erase(bound);
  }
  live_.erase(it);
}

Result<CaptureWorkerAdmission, CaptureWorkerError> CaptureWorkerRegistry::admit_capture_worker(
    const CaptureFamily& family, const CaptureWorkerOwner& owner) {
  if (poisoned()) return Err(CaptureWorkerError::supervisor_poisoned());
  // The ids and cell are made before the lock is taken, so a refused admission just drops them.
  CaptureWorkerAdmission admission{Uuid::random(), Uuid::random(), std::make_shared<CaptureWorkerRecordCell>()};

  auto guard = lock();
  if (poisoned()) return Err(CaptureWorkerError::supervisor_poisoned());
  if (phase_ != CaptureRegistryPhase::Open) return Err(CaptureWorkerError::admission_closed());
  // Capacity counts every unretired worker: with 255 live and 1 finished, the next admission gets
  // capacity_reached(256).
  if (live_.size() + finished_.size() + collected_.size() >= kCapacity) {
    return Err(CaptureWorkerError::capacity_reached(kCapacity));
  }
  // Checked after capacity, so when both fail, capacity_reached is the error returned.
  if (auto bound = families_.find(family); bound != families_.end()) {
    return Err(CaptureWorkerError::family_busy(family, bound->second));
  }
  families_.insert_or_assign(family, admission.worker_id);
  live_.insert_or_assign(admission.worker_id,
                         Entry{family, admission.record_cell, admission.admission_id, nullptr, owner});
  // Wakes a reaper that is waiting because nothing was live.
  reaper_wake_->ring();
  return admission;
}

Result<CaptureWorkerRegistration, CaptureWorkerError> CaptureWorkerRegistry::open_capture_worker_gate(
    const CaptureWorkerId& id, std::shared_ptr<CaptureWorkerControl> control,
    std::shared_ptr<CaptureWorkerRecordCell> record_cell) {
  // Used where the offered handle is refused: the worker is told to stop and any exception from
  // the handle is dropped.
  auto stop_quietly = [&] {
    try {
      (void)control->request_stop();
    } catch (...) {
    }
  };
  CaptureWorkerRegistration registration{shared_from_this(), record_cell, id};

  bool stop_now = false;
  bool was_poisoned = false;
  {
    auto guard = lock();
    was_poisoned = poisoned();
    auto it = live_.find(id);
    // A handle is accepted once, for a live entry in Admitted or StopRequested; a second gate
    // call, a rolled-back admission or an entry already past those states is refused and the
    // offered handle told to stop.
    if (it == live_.end() || it->second.control ||
        (it->second.state != CaptureWorkerState::Admitted && it->second.state != CaptureWorkerState::StopRequested)) {
      guard.unlock();
      stop_quietly();
      return Err(CaptureWorkerError::start_gate_failed(id));
    }
    Entry& entry = it->second;
    entry.control = control;
    // A closing registry, a poisoned mutex or a stop requested before the handle existed each turn
    // the gate into a stop.
    if (phase_ != CaptureRegistryPhase::Open || was_poisoned || entry.state == CaptureWorkerState::StopRequested) {
      entry.state = CaptureWorkerState::StopRequested;
      stop_now = true;
    } else {
      entry.state = CaptureWorkerState::GateOpening;
    }
  }
  if (stop_now) {
    // The worker wakes, sees its stop flag and ends "stopped before start".
    (void)request_capture_worker_stop(id);
    // On a plain stop the registration is still returned, so the owner can read the stopped
    // outcome from the record cell.
    if (was_poisoned) return Err(CaptureWorkerError::supervisor_poisoned());
    return registration;
  }

  bool released = false;
  try {
    // Released without the lock; GateOpening marks the window in which a close or stop may arrive.
    released = control->release_start_gate().ok();
  } catch (...) {
    released = false;
  }
  if (!released) {
    (void)request_capture_worker_stop(id);
    return Err(CaptureWorkerError::start_gate_failed(id));
  }

  // Relocked to settle the state, since a close, stop or reap may have happened during the
  // release.
  auto guard = lock();
  if (poisoned()) {
    guard.unlock();
    (void)request_capture_worker_stop(id);
    return Err(CaptureWorkerError::supervisor_poisoned());
  }
  if (auto it = live_.find(id); it != live_.end()) {
    Entry& entry = it->second;
    // Any other state means a stop or join already claimed the entry, and it is left as it is.
    if (entry.state == CaptureWorkerState::GateOpening) {
      if (phase_ == CaptureRegistryPhase::Open) {
        entry.state = CaptureWorkerState::Running;
      } else {
        // Closing began during the release, so the now running worker is stopped once the lock is
        // dropped.
        entry.state = CaptureWorkerState::StopRequested;
        guard.unlock();
        (void)request_capture_worker_stop(id);
      }
    }
    return registration;
  }
  // Ended and filed by the reaper before we looked again.
  bool filed = knows_ended(id);
  guard.unlock();
  // A filed record or a set cell means the worker already ended; with neither, the gate counts as
  // failed.
  if (filed || record_cell->get()) return registration;
  stop_quietly();
  return Err(CaptureWorkerError::start_gate_failed(id));
}

Result<StopRequestOutcome, CaptureWorkerError> CaptureWorkerRegistry::request_capture_worker_stop(
    const CaptureWorkerId& id) {
  std::shared_ptr<CaptureWorkerControl> control;
  {
    auto guard = lock();
    auto it = live_.find(id);
    if (it == live_.end()) {
      // An ended id reports Done, so stopping a worker that already finished is not an error.
      if (knows_ended(id)) return StopRequestOutcome::Done;
      return Err(CaptureWorkerError::unknown_worker(id));
    }
    Entry& entry = it->second;
    // Joining is kept so the reaper does not treat a worker it is joining as a pending stop.
    if (entry.state != CaptureWorkerState::Joining) entry.state = CaptureWorkerState::StopRequested;
    // Another thread is inside this handle's request_stop; this caller does not call it a second
    // time.
    if (entry.stop_callback == StopCallbackState::Calling) return StopRequestOutcome::InProgress;
    if (entry.stop_callback == StopCallbackState::Done) return StopRequestOutcome::Done;
    // With no handle yet, the stop stays recorded in the state, and the gate opener or the reaper
    // delivers it later.
    if (!entry.control) return StopRequestOutcome::NotInstalled;
    // Claimed under the lock, so at most one caller at a time runs the handle.
    entry.stop_callback = StopCallbackState::Calling;
    control = entry.control;
  }

  Result<void, CaptureWorkerError> stopped;
  try {
    stopped = control->request_stop();
  } catch (...) {
    // A throwing handle is reported as runtime_poisoned, and the claim is reset below so the stop
    // can be retried.
    stopped = Err(CaptureWorkerError::runtime_poisoned());
  }

  auto guard = lock();
  auto it = live_.find(id);
  if (it == live_.end()) {
    // The reaper filed the entry while the handle ran; a successful stop still counts as Done.
    if (stopped) return StopRequestOutcome::Done;
    return Err(CaptureWorkerError::unknown_worker(id));
  }
  if (stopped) {
    it->second.stop_callback = StopCallbackState::Done;
    return StopRequestOutcome::Done;
  }
  // A later request or the reaper calls again.
  it->second.stop_callback = StopCallbackState::Idle;
  return Err(stopped.error());
}

void CaptureWorkerRegistry::store_worker_outcome(const CaptureWorkerId& id, CaptureWorkerJoinOutcome outcome) {
  // Declared before the guard: the entry's control handle is released only
  // after the registry mutex is.
  std::optional<Entry> removed;
  auto guard = lock();
  auto it = live_.find(id);
  // An id that is not live is ignored, so a second store for one id changes nothing.
  if (it == live_.end()) return;
  removed.emplace(std::move(it->second));
  live_.erase(it);
  Entry& entry = *removed;
  // The family binding is left in place: the family stays busy until the record is retired.
  CaptureWorkerRecord record{bounded_worker_message(std::move(outcome.message)), entry.family, id,
                             entry.admission_id, entry.owner, outcome.completed, true};
  // Cell and finished records change in one hold, so a poller that reads the
  // cell and then the status never sees the outcome vanish.
  entry.record_cell->set(record);
  finished_.insert_or_assign(id, std::move(record));
}

// A faulting handle moves an Open registry to Closing, so no new worker is admitted, and the
// worker is told to stop; its entry stays live for later passes.
void CaptureWorkerRegistry::reaper_fault(const CaptureWorkerId& id) {
  {
    auto guard = lock();
    if (phase_ == CaptureRegistryPhase::Open) phase_ = CaptureRegistryPhase::Closing;
    if (auto it = live_.find(id); it != live_.end()) it->second.state = CaptureWorkerState::StopRequested;
  }
  (void)request_capture_worker_stop(id);
}

void CaptureWorkerRegistry::reap_once() {
  // Handles are copied under the lock and probed without it; entries without a handle are skipped
  // until their gate opens.
  std::vector<std::pair<CaptureWorkerId, std::shared_ptr<CaptureWorkerControl>>> workers;
  {
    auto guard = lock();
    workers.reserve(live_.size());
    for (const auto& [id, entry] : live_) {
      if (entry.control) workers.emplace_back(id, entry.control);
    }
  }

  std::vector<std::pair<CaptureWorkerId, std::shared_ptr<CaptureWorkerControl>>> ended;
  for (auto& [id, control] : workers) {
    bool finished = false;
    try {
      finished = control->is_finished();
    } catch (...) {
      reaper_fault(id);
      continue;
    }
    if (finished) {
      ended.emplace_back(id, control);
      continue;
    }
    // Deliver stops recorded before the handle existed, and retry failed ones.
    bool deliver = false;
    {
      auto guard = lock();
      auto it = live_.find(id);
      // Only an Idle callback is retried, so a stop already in flight or done is not sent twice.
      deliver = it != live_.end() && it->second.state == CaptureWorkerState::StopRequested &&
                it->second.stop_callback == StopCallbackState::Idle;
    }
    if (deliver) (void)request_capture_worker_stop(id);
  }

  for (auto& [id, copied] : ended) {
    std::shared_ptr<CaptureWorkerControl> control;
    {
      auto guard = lock();
      auto it = live_.find(id);
      // Skips entries filed or claimed since the snapshot, so each worker is joined by one pass at
      // a time.
      if (it == live_.end() || it->second.state == CaptureWorkerState::Joining || !it->second.control) continue;
      it->second.state = CaptureWorkerState::Joining;
      control = it->second.control;
    }
    std::optional<CaptureWorkerJoinOutcome> outcome;
    try {
      outcome = control->join_outcome();
    } catch (...) {
      outcome.reset();
    }
    // A missing outcome or a throwing join counts as a fault: reaper_fault replaces Joining with
    // StopRequested, so a later pass tries the join again.
    if (!outcome) {
      reaper_fault(id);
      continue;
    }
    store_worker_outcome(id, std::move(*outcome));
  }
}

SweepResult CaptureWorkerRegistry::sweep_capture_registry() {
  bool was_poisoned = false;
  std::vector<CaptureWorkerId> ids;
  {
    auto guard = lock();
    was_poisoned = poisoned();
    // Closed is never reopened or moved back to Closing.
    if (phase_ != CaptureRegistryPhase::Closed) phase_ = CaptureRegistryPhase::Closing;
    ids.reserve(live_.size());
    for (const auto& [id, entry] : live_) ids.push_back(id);
  }
  // Stops are only requested, not awaited; workers leave live_ only when the reaper files them, so
  // callers sweep again until Drained.
  for (const auto& id : ids) (void)request_capture_worker_stop(id);

  auto guard = lock();
  bool poisoned_now = was_poisoned || poisoned();
  // Finished and collected records do not block Closed; only live entries do. Poisoned outranks
  // Drained, though an empty registry is still marked Closed.
  if (live_.empty()) {
    phase_ = CaptureRegistryPhase::Closed;
    return poisoned_now ? SweepResult::Poisoned : SweepResult::Drained;
  }
  return poisoned_now ? SweepResult::Poisoned : SweepResult::WorkersRemain;
}

bool CaptureWorkerRegistry::close_capture_registry() {
  {
    auto guard = lock();
    // A closed registry reports success only when not poisoned, without sweeping again.
    if (phase_ == CaptureRegistryPhase::Closed) return !poisoned();
    phase_ = CaptureRegistryPhase::Closing;
  }
  // With any worker still live the result is false and the phase stays Closing; a later sweep can
  // still complete the close.
  return sweep_capture_registry() == SweepResult::Drained;
}

CaptureRegistryPhase CaptureWorkerRegistry::phase() {
  auto guard = lock();
  return phase_;
}

CaptureWorkerRegistry::Counts CaptureWorkerRegistry::counts() {
  auto guard = lock();
  return {live_.size(), finished_.size(), collected_.size(), retired_.size()};
}

std::optional<CaptureWorkerState> CaptureWorkerRegistry::worker_state(const CaptureWorkerId& id) {
  auto guard = lock();
  auto it = live_.find(id);
  if (it == live_.end()) return std::nullopt;
  // Returns nullopt once the reaper has filed the worker, even though its record is still held.
  return it->second.state;
}

std::shared_ptr<CaptureWorkerRegistry> capture_worker_registry() {
  // Created once, on first use by anyone, and never destroyed: the reaper and
  // late workers may still reach it while static destructors run at exit.
  static const auto* registry = new std::shared_ptr<CaptureWorkerRegistry>(CaptureWorkerRegistry::create());
  return *registry;
}

// Each call goes to the process registry, creating it and its reaper on first use.
bool close_capture_registry() { return capture_worker_registry()->close_capture_registry(); }

SweepResult sweep_capture_registry() { return capture_worker_registry()->sweep_capture_registry(); }

}  // namespace qv::capture

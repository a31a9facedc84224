#pragma once
// The process-wide book of capture workers. It admits one worker per family at
// a time (two captures of one kind would race for the same pixels or window)
// and caps the workers not yet retired, so a stuck X server cannot make it
// pile up threads; it also files each worker's end until someone collects it,
// and drains at shutdown.
//
// Lock rules: one mutex guards every map, the retired order and the phase; a
// record cell's lock is taken after it. No control handle is ever called while
// the mutex is held: handles are cloned out, the lock released, then called.

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/poisonable_mutex.h"
#include "base/result.h"
#include "capture/worker/capture_worker_control.h"
#include "capture/worker/capture_worker_record_cell.h"
#include "capture/worker/capture_worker_types.h"
#include "capture/worker/reaper_wake.h"

namespace qv::capture {

class CaptureWorkerRegistry;

// A command's hold on its admitted worker from the start gate until it is done.
struct CaptureWorkerRegistration {
  std::shared_ptr<CaptureWorkerRegistry> registry;
  std::shared_ptr<CaptureWorkerRecordCell> record_cell;
  CaptureWorkerId worker_id;
};

// What admission hands back: the new worker's ids and its empty record cell.
struct CaptureWorkerAdmission {
  CaptureWorkerId worker_id;
  Uuid admission_id;
  std::shared_ptr<CaptureWorkerRecordCell> record_cell;
};

class CaptureWorkerRegistry : public std::enable_shared_from_this<CaptureWorkerRegistry> {
 public:
  static constexpr uint32_t kCapacity = 256;
  static constexpr size_t kRetiredKept = 256;

  struct Options {
    // Off in tests that drive reap_once() themselves.
    bool start_reaper = true;
  };

  static std::shared_ptr<CaptureWorkerRegistry> create(Options options);
  static std::shared_ptr<CaptureWorkerRegistry> create() { return create(Options{}); }

  // --- queries and record moves ---
  std::optional<CaptureWorkerId> worker_for_family(const CaptureFamily& family);
  // Finished, then collected, then retired records; none while live or unknown.
  std::optional<CaptureWorkerRecord> capture_worker_status(const CaptureWorkerId& id);
  // Finished → collected; repeatable.
  Result<CaptureWorkerRecord, CaptureWorkerError> take_finished_worker_outcome(const CaptureWorkerId& id);
  // Collected → retired, freeing the family; repeatable for a retired worker.
  Result<CaptureWorkerRecord, CaptureWorkerError> retire_capture_worker(const CaptureWorkerId& id);
  // Take, then retire; an error comes back as its text.
  Status release_finished_worker(const CaptureWorkerId& id);
  // Rolls back an admission whose worker never got a control handle.
  void forget_unstarted_worker(const CaptureWorkerId& id);

  // --- admission, gate, stop ---
  // The checks and insertions of an admission in one lock hold.
  Result<CaptureWorkerAdmission, CaptureWorkerError> admit_capture_worker(const CaptureFamily& family,
                                                                          const CaptureWorkerOwner& owner);
  Result<CaptureWorkerRegistration, CaptureWorkerError> open_capture_worker_gate(
      const CaptureWorkerId& id, std::shared_ptr<CaptureWorkerControl> control,
      std::shared_ptr<CaptureWorkerRecordCell> record_cell);
  Result<StopRequestOutcome, CaptureWorkerError> request_capture_worker_stop(const CaptureWorkerId& id);

  // --- reaper and shutdown ---
  // One reaper pass: joins ended workers and files their outcomes.
  void reap_once();
  void store_worker_outcome(const CaptureWorkerId& id, CaptureWorkerJoinOutcome outcome);
  SweepResult sweep_capture_registry();
  // The exit path: sets Closing unless Closed, then sweeps; true when drained.
  bool close_capture_registry();

  CaptureRegistryPhase phase();
  bool poisoned() const { return poisoned_.load(); }

  struct Counts {
    size_t live = 0, finished = 0, collected = 0, retired = 0;
  };
  Counts counts();
  std::optional<CaptureWorkerState> worker_state(const CaptureWorkerId& id);

  // Poisons the mutex the way a faulting holder would (fault-injection tests).
  void poison_for_testing();

  ~CaptureWorkerRegistry();
  CaptureWorkerRegistry(const CaptureWorkerRegistry&) = delete;
  CaptureWorkerRegistry& operator=(const CaptureWorkerRegistry&) = delete;

 private:
  struct Entry {
    CaptureFamily family;
    std::shared_ptr<CaptureWorkerRecordCell> record_cell;
    Uuid admission_id;
    std::shared_ptr<CaptureWorkerControl> control;
    CaptureWorkerOwner owner;
    StopCallbackState stop_callback = StopCallbackState::Idle;
    CaptureWorkerState state = CaptureWorkerState::Admitted;
  };
  using RecordMap = std::unordered_map<CaptureWorkerId, CaptureWorkerRecord>;

  CaptureWorkerRegistry() = default;
  // Takes the mutex; finding it poisoned sets the mark.
  PoisonableMutex::Guard lock();
  void start_reaper();
  void reaper_fault(const CaptureWorkerId& id);
  bool knows_ended(const CaptureWorkerId& id) const;

  PoisonableMutex mutex_;
  std::atomic<bool> poisoned_{false};
  std::unordered_map<CaptureWorkerId, Entry> live_;
  std::unordered_map<CaptureFamily, CaptureWorkerId> families_;
  RecordMap finished_;
  RecordMap collected_;
  RecordMap retired_;
  std::deque<CaptureWorkerId> retired_order_;
  CaptureRegistryPhase phase_ = CaptureRegistryPhase::Open;
  // Shared with the reaper thread, which outlives its strong references.
  std::shared_ptr<ReaperWake> reaper_wake_ = std::make_shared<ReaperWake>();
};

// The one registry of the process, created (with its reaper) on first use.
std::shared_ptr<CaptureWorkerRegistry> capture_worker_registry();

// The exit path's two passes over the process-wide registry.
bool close_capture_registry();
SweepResult sweep_capture_registry();

}  // namespace qv::capture

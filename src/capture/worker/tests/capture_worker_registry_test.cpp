/*
 * Exercises CaptureWorkerRegistry directly with its reaper thread off. FakeWorkerControl stands in
 * for the worker thread, and each reap_once call files what the fake reports. The fixture's
 * helpers build workers at each stage (admitted, started through the gate, finished and filed,
 * released), so tests can check capacity, family exclusion, the order of take and retire, stop
 * requests, poisoning and the close-and-sweep path. The last two tests use the real reaper thread
 * and the process-wide registry.
 */
#include "capture/worker/capture_worker_registry.h"

#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include "capture/worker/tests/fake_worker_control.h"

namespace qv::capture {
namespace {

using testing::FakeWorkerControl;

CaptureFamily thumb(uint32_t id) { return CaptureFamily::window_thumbnail(id); }

class Registry : public ::testing::Test {
 protected:
  // start_reaper false leaves filing to the test's own reap_once calls.
  std::shared_ptr<CaptureWorkerRegistry> registry = CaptureWorkerRegistry::create({.start_reaper = false});

  CaptureWorkerAdmission admit(const CaptureFamily& family, CaptureWorkerOwner owner = {}) {
    auto admitted = registry->admit_capture_worker(family, owner);
    EXPECT_TRUE(admitted.ok()) << (admitted.ok() ? "" : admitted.error().text());
    return *admitted;
  }
  // Admits, opens the gate with a fake control and returns both.
  std::pair<CaptureWorkerAdmission, std::shared_ptr<FakeWorkerControl>> start(const CaptureFamily& family) {
    auto admission = admit(family);
    auto control = std::make_shared<FakeWorkerControl>();
    // The admission's record cell is handed to the gate so the filed record reaches it.
    EXPECT_TRUE(registry->open_capture_worker_gate(admission.worker_id, control, admission.record_cell).ok());
    return {admission, control};
  }
  // A started worker that ended and that the reaper filed.
  CaptureWorkerId finished(const CaptureFamily& family, CaptureWorkerJoinOutcome outcome = {std::nullopt, true}) {
    auto [admission, control] = start(family);
    control->outcome = outcome;
    control->finished = true;
    // One reap pass files the fake's outcome into the record cell and the status.
    registry->reap_once();
    return admission.worker_id;
  }
  CaptureWorkerId retired(const CaptureFamily& family) {
    auto id = finished(family);
    // release_finished_worker takes the filed worker out of its family so the next admission of
    // that family succeeds.
    EXPECT_TRUE(registry->release_finished_worker(id).ok());
    return id;
  }
};

TEST_F(Registry, CapacityCountsLiveFinishedAndCollectedButNeverRetired) {
  // 300 retired workers exceed the 256 kept retired records, yet none counts toward capacity.
  for (uint32_t i = 0; i < 300; ++i) retired(thumb(1000 + i));  // never count
  // 100 finished, 50 collected and 105 admitted give the 255 entries checked below.
  for (uint32_t i = 0; i < 100; ++i) finished(thumb(i));
  for (uint32_t i = 100; i < 150; ++i) ASSERT_TRUE(registry->take_finished_worker_outcome(finished(thumb(i))).ok());
  for (uint32_t i = 150; i < 255; ++i) admit(thumb(i));
  EXPECT_EQ(registry->counts().live + registry->counts().finished + registry->counts().collected, 255u);

  admit(thumb(255));  // the 256th is admitted
  auto refused = registry->admit_capture_worker(thumb(256), {});
  ASSERT_FALSE(refused.ok());
  // The error carries the limit, 256.
  EXPECT_EQ(refused.error(), CaptureWorkerError::capacity_reached(256));
  EXPECT_EQ(refused.error().text(), "capture worker capacity reached (256)");

  // Retiring one collected worker makes room again.
  auto collected = registry->worker_for_family(thumb(100));
  ASSERT_TRUE(collected);
  // The holder of thumb(100) was taken but not retired; retiring it drops the count back to 255.
  ASSERT_TRUE(registry->retire_capture_worker(*collected).ok());
  EXPECT_TRUE(registry->admit_capture_worker(thumb(256), {}).ok());
}

TEST_F(Registry, FamilyStaysBusyUntilRetiredAndNamesItsHolder) {
  auto region = CaptureFamily::of_kind(CaptureWorkerKind::Region);
  auto id = finished(region, {"Failed to capture", false});
  auto busy = registry->admit_capture_worker(region, {});
  ASSERT_FALSE(busy.ok());
  EXPECT_EQ(busy.error().text(), "capture family Region is busy (" + id.str() + ")");

  // Retire before take: refused, family still busy.
  EXPECT_EQ(registry->retire_capture_worker(id).error(), CaptureWorkerError::worker_joining(id));
  EXPECT_EQ(registry->worker_for_family(region), id);

  // Take is repeatable: both calls return the same record.
  auto first = registry->take_finished_worker_outcome(id);
  auto second = registry->take_finished_worker_outcome(id);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(first->message, "Failed to capture");
  EXPECT_TRUE(first->finished);
  EXPECT_FALSE(first->completed);

  // Retire is repeatable too, and the retired count rises once.
  auto retired_once = registry->retire_capture_worker(id);
  auto retired_twice = registry->retire_capture_worker(id);
  ASSERT_TRUE(retired_once.ok() && retired_twice.ok());
  EXPECT_EQ(*retired_once, *retired_twice);
  EXPECT_EQ(registry->counts().retired, 1u);
  EXPECT_EQ(registry->worker_for_family(region), std::nullopt);
  EXPECT_TRUE(registry->admit_capture_worker(region, {}).ok());
}

TEST_F(Registry, RetiredRecordsAreKeptFirstInFirstOut) {
  // 257 retirements: once 256 are kept, the oldest record is dropped.
  auto first = retired(thumb(0));
  for (uint32_t i = 1; i < 256; ++i) retired(thumb(i));
  EXPECT_TRUE(registry->capture_worker_status(first));  // 256 kept
  retired(thumb(256));
  EXPECT_EQ(registry->counts().retired, 256u);
  // An evicted id is unknown to status, take and stop, while retire answers WorkerJoining.
  EXPECT_EQ(registry->capture_worker_status(first), std::nullopt);
  EXPECT_EQ(registry->take_finished_worker_outcome(first).error(), CaptureWorkerError::unknown_worker(first));
  EXPECT_EQ(registry->retire_capture_worker(first).error(), CaptureWorkerError::worker_joining(first));
  EXPECT_EQ(registry->request_capture_worker_stop(first).error(), CaptureWorkerError::unknown_worker(first));
}

TEST_F(Registry, RecordCarriesOwnerAndIdsAndReachesTheCellAndStatusTogether) {
  CaptureWorkerOwner owner{Uuid::random(), Uuid::random(), std::nullopt, CaptureWorkerKind::Screen};
  owner.bound_session_id = owner.session_id;
  auto admission = admit(CaptureFamily::of_kind(CaptureWorkerKind::Screen), owner);
  auto control = std::make_shared<FakeWorkerControl>();
  ASSERT_TRUE(registry->open_capture_worker_gate(admission.worker_id, control, admission.record_cell).ok());
  EXPECT_EQ(registry->capture_worker_status(admission.worker_id), std::nullopt);  // live
  EXPECT_EQ(registry->take_finished_worker_outcome(admission.worker_id).error().code,
            CaptureWorkerError::Code::UnknownWorker);

  // A 2000-byte message is cut to 1024 bytes before it is stored.
  control->outcome = {std::string(2000, 'e'), false};
  control->finished = true;
  registry->reap_once();
  auto record = registry->capture_worker_status(admission.worker_id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record, admission.record_cell->get());
  EXPECT_EQ(record->owner, owner);
  EXPECT_EQ(record->admission_id, admission.admission_id);
  EXPECT_EQ(record->message->size(), 1024u);  // bounded before it is stored
}

TEST_F(Registry, ForgetRemovesOnlyAnEntryWithoutAControlHandle) {
  auto unstarted = admit(thumb(1));
  // Without a control handle the entry is removed outright, freeing its family.
  registry->forget_unstarted_worker(unstarted.worker_id);
  EXPECT_EQ(registry->worker_for_family(thumb(1)), std::nullopt);
  EXPECT_EQ(registry->counts().live, 0u);

  auto [started, control] = start(thumb(2));
  // A started worker has a handle, so forget leaves it live.
  registry->forget_unstarted_worker(started.worker_id);
  EXPECT_EQ(registry->worker_for_family(thumb(2)), started.worker_id);
  EXPECT_EQ(registry->counts().live, 1u);
}

TEST_F(Registry, StopRequestsAnswerByTheWorkersStage) {
  auto unstarted = admit(thumb(1));
  // With no handle yet the answer is NotInstalled, yet the state still becomes StopRequested.
  EXPECT_EQ(*registry->request_capture_worker_stop(unstarted.worker_id), StopRequestOutcome::NotInstalled);
  EXPECT_EQ(registry->worker_state(unstarted.worker_id), CaptureWorkerState::StopRequested);

  auto [running, control] = start(thumb(2));
  EXPECT_EQ(registry->worker_state(running.worker_id), CaptureWorkerState::Running);
  // A repeat request on a running worker answers Done without calling the handle again.
  EXPECT_EQ(*registry->request_capture_worker_stop(running.worker_id), StopRequestOutcome::Done);
  EXPECT_EQ(*registry->request_capture_worker_stop(running.worker_id), StopRequestOutcome::Done);
  EXPECT_EQ(control->stops, 1);

  auto gone = retired(thumb(3));
  // A retired worker also answers Done.
  EXPECT_EQ(*registry->request_capture_worker_stop(gone), StopRequestOutcome::Done);
  auto never = Uuid::random();
  EXPECT_EQ(registry->request_capture_worker_stop(never).error(), CaptureWorkerError::unknown_worker(never));
}

TEST_F(Registry, ConcurrentStopRequestsCallTheHandleOnce) {
  auto [admission, control] = start(thumb(1));
  std::latch in_call(1), release(1);
  // on_stop blocks inside the handle so a second request arrives mid-call.
  control->on_stop = [&] {
    in_call.count_down();
    release.wait();
  };
  std::thread first([&] { EXPECT_EQ(*registry->request_capture_worker_stop(admission.worker_id), StopRequestOutcome::Done); });
  in_call.wait();
  // The second request sees the call under way, answers InProgress and does not call the handle.
  EXPECT_EQ(*registry->request_capture_worker_stop(admission.worker_id), StopRequestOutcome::InProgress);
  release.count_down();
  first.join();
  EXPECT_EQ(control->stops, 1);
}

TEST_F(Registry, AFailedStopIsRetriedByTheReaper) {
  auto [admission, control] = start(thumb(1));
  control->fail_stop = true;
  // A failed stop call is reported as RuntimePoisoned and counts as one call.
  EXPECT_EQ(registry->request_capture_worker_stop(admission.worker_id).error(), CaptureWorkerError::runtime_poisoned());
  control->fail_stop = false;
  // The next reap pass retries the stop, making the second call.
  registry->reap_once();
  EXPECT_EQ(control->stops, 2);
  registry->reap_once();  // delivered now: no third call
  EXPECT_EQ(control->stops, 2);
}

TEST_F(Registry, ReaperFaultClosesAdmissionAndKeepsTheWorkerLive) {
  auto [admission, control] = start(thumb(1));
  // A throwing is_finished check is a reaper fault: admission closes and the worker is asked to
  // stop but stays live.
  control->throw_in_is_finished = true;
  registry->reap_once();
  EXPECT_EQ(registry->phase(), CaptureRegistryPhase::Closing);
  EXPECT_EQ(registry->worker_state(admission.worker_id), CaptureWorkerState::StopRequested);
  EXPECT_EQ(control->stops, 1);
  EXPECT_EQ(registry->admit_capture_worker(thumb(2), {}).error(), CaptureWorkerError::admission_closed());

  control->throw_in_is_finished = false;
  control->finished = true;
  // Once is_finished works again, the reaper files the worker as usual.
  registry->reap_once();
  EXPECT_TRUE(registry->capture_worker_status(admission.worker_id));
}

TEST_F(Registry, GateRefusesAnEntryItCannotOpenAndStopsTheHandle) {
  auto control = std::make_shared<FakeWorkerControl>();
  auto unknown = Uuid::random();
  // An unknown id is refused, and the offered handle is stopped once.
  auto refused = registry->open_capture_worker_gate(unknown, control, std::make_shared<CaptureWorkerRecordCell>());
  EXPECT_EQ(refused.error(), CaptureWorkerError::start_gate_failed(unknown));
  EXPECT_EQ(control->stops, 1);

  auto [admission, first] = start(thumb(1));
  auto again = std::make_shared<FakeWorkerControl>();
  // A second gate for a started worker is refused; only the new handle is stopped.
  EXPECT_FALSE(registry->open_capture_worker_gate(admission.worker_id, again, admission.record_cell).ok());
  EXPECT_EQ(again->stops, 1);
  EXPECT_EQ(first->stops, 0);
}

TEST_F(Registry, GateSucceedsForAWorkerFiledWhileItWasOpening) {
  auto admission = admit(thumb(1));
  auto control = std::make_shared<FakeWorkerControl>();
  control->on_release = [&] {
    // The worker runs and ends, and the reaper files it, before the gate looks again.
    control->finished = true;
    registry->reap_once();
  };
  auto gate = registry->open_capture_worker_gate(admission.worker_id, control, admission.record_cell);
  // The gate reports success even though the entry was filed while it was opening.
  ASSERT_TRUE(gate.ok());
  EXPECT_TRUE(admission.record_cell->get());
}

TEST_F(Registry, PoisonedRegistryRefusesAdmissionAndRecordMovesButStillAnswersQueries) {
  auto done = finished(thumb(1));
  auto [live, control] = start(thumb(2));
  registry->poison_for_testing();
  // Once poisoned, admission, take, retire and release are refused, but status, family lookup and
  // stop still answer.
  EXPECT_EQ(registry->admit_capture_worker(thumb(3), {}).error().text(), "capture supervisor is poisoned");
  EXPECT_TRUE(registry->poisoned());
  EXPECT_EQ(registry->take_finished_worker_outcome(done).error(), CaptureWorkerError::supervisor_poisoned());
  EXPECT_EQ(registry->retire_capture_worker(done).error(), CaptureWorkerError::supervisor_poisoned());
  EXPECT_EQ(registry->release_finished_worker(done).error(), "capture supervisor is poisoned");
  EXPECT_TRUE(registry->capture_worker_status(done));
  EXPECT_EQ(registry->worker_for_family(thumb(1)), done);
  EXPECT_EQ(*registry->request_capture_worker_stop(live.worker_id), StopRequestOutcome::Done);

  control->finished = true;
  registry->reap_once();  // the reaper carries on
  // Sweep reports Poisoned and close returns false, even with no worker live.
  EXPECT_EQ(registry->sweep_capture_registry(), SweepResult::Poisoned);
  EXPECT_FALSE(registry->close_capture_registry());
}

TEST_F(Registry, GateOfARegistryPoisonedAfterAdmissionStopsTheWorker) {
  auto admission = admit(thumb(1));
  registry->poison_for_testing();
  auto control = std::make_shared<FakeWorkerControl>();
  auto gate = registry->open_capture_worker_gate(admission.worker_id, control, admission.record_cell);
  // The gate of a worker admitted before poisoning fails and stops the handle.
  EXPECT_EQ(gate.error(), CaptureWorkerError::supervisor_poisoned());
  EXPECT_EQ(control->stops, 1);  // the worker ends "stopped before start" and is filed as usual
  EXPECT_EQ(registry->worker_state(admission.worker_id), CaptureWorkerState::StopRequested);
  control->finished = true;
  registry->reap_once();
  EXPECT_TRUE(registry->capture_worker_status(admission.worker_id));
}

TEST_F(Registry, SweepDrainsOnlyOnceNoWorkerIsLive) {
  auto [admission, control] = start(thumb(1));
  // A sweep with a worker live moves to Closing, stops the worker once and refuses new admissions.
  EXPECT_EQ(registry->sweep_capture_registry(), SweepResult::WorkersRemain);
  EXPECT_EQ(registry->phase(), CaptureRegistryPhase::Closing);
  EXPECT_EQ(control->stops, 1);
  EXPECT_EQ(registry->admit_capture_worker(thumb(2), {}).error(), CaptureWorkerError::admission_closed());

  control->finished = true;
  registry->reap_once();
  // After the worker is filed, sweep drains to Closed, and close then returns true without a
  // second stop.
  EXPECT_EQ(registry->sweep_capture_registry(), SweepResult::Drained);
  EXPECT_EQ(registry->phase(), CaptureRegistryPhase::Closed);
  EXPECT_TRUE(registry->close_capture_registry());
  EXPECT_EQ(control->stops, 1);
}

TEST_F(Registry, CloseOfAnIdleRegistryDrainsAtOnce) {
  EXPECT_TRUE(registry->close_capture_registry());
  EXPECT_EQ(registry->phase(), CaptureRegistryPhase::Closed);
}

// Admissions racing from many threads: per family exactly one worker gets in,
// and every refusal names that worker as the holder.
TEST_F(Registry, RacingAdmissionsAdmitExactlyOneWorkerPerFamily) {
  // 16 threads over 4 families give 4 contenders per family in each of 40 rounds, each round on
  // new thumbnail ids.
  constexpr int kThreads = 16, kFamilies = 4, kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::optional<Result<CaptureWorkerAdmission, CaptureWorkerError>>> results(kThreads);
    std::latch go(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        // The latch releases all threads together so their admissions race.
        go.arrive_and_wait();
        results[i].emplace(registry->admit_capture_worker(thumb(uint32_t(round * kFamilies + i % kFamilies)), {}));
      });
    for (auto& t : threads) t.join();
    for (int f = 0; f < kFamilies; ++f) {
      const auto family = thumb(uint32_t(round * kFamilies + f));
      const auto holder = registry->worker_for_family(family);
      ASSERT_TRUE(holder) << "round " << round;
      int admitted = 0;
      // Thread i targets family i % kFamilies, so threads f, f+4, f+8 and f+12 contend for family
      // f.
      for (int i = f; i < kThreads; i += kFamilies) {
        const auto& r = *results[i];
        if (r.ok()) {
          ++admitted;
          EXPECT_EQ(r->worker_id, *holder);
        } else {
          // Every loser's error names the winning worker as holder.
          EXPECT_EQ(r.error(), CaptureWorkerError::family_busy(family, *holder));
        }
      }
      EXPECT_EQ(admitted, 1) << "round " << round << " family " << f;
    }
    // Free the families again so the registry stays below its capacity.
    for (auto& r : results)
      if (r->ok()) registry->forget_unstarted_worker((*r)->worker_id);
  }
  // Every winner was forgotten unstarted, so no entry remains live.
  EXPECT_EQ(registry->counts().live, 0u);
}

TEST(RegistryReaper, ReaperThreadFilesEndedWorkersByItself) {
  // The default options start the reaper thread, which files the worker without any reap_once
  // call.
  auto registry = CaptureWorkerRegistry::create();
  auto admission = registry->admit_capture_worker(CaptureFamily::window_list(), {});
  ASSERT_TRUE(admission.ok());
  auto control = std::make_shared<FakeWorkerControl>();
  ASSERT_TRUE(registry->open_capture_worker_gate(admission->worker_id, control, admission->record_cell).ok());
  control->finished = true;
  // Real time only bounds how long the test waits for the thread.
  for (int i = 0; i < 4000 && !admission->record_cell->get(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(admission->record_cell->get());
  EXPECT_TRUE(registry->capture_worker_status(admission->worker_id));
}

TEST(RegistryReaper, ProcessWideRegistryIsOneInstance) {
  // Two calls return the same shared pointer.
  EXPECT_EQ(capture_worker_registry(), capture_worker_registry());
}

}  // namespace
}  // namespace qv::capture

/*
 * Runs the capture command protocol end to end against a real registry and its reaper thread.
 * Unbound runs go through admission, start gate, bounded wait, stop request, collection and
 * retirement, and session-bound runs add binding, settling and parking through fake coordinator
 * hooks. Each command runs on its own thread while the test steps a ManualClock whose sleeps block
 * until advanced, so deadlines pass only when the test lets them. Time::UntilFiled advances only
 * once no worker is live, so the command's next poll sees the filed outcome; Time::Freely runs
 * through the deadline and the grace.
 */
#include "capture/worker/capture_command_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>

namespace qv::capture {
namespace {

using namespace std::chrono_literals;
using Content = Result<std::string, std::string>;

const CaptureFamily kWindowList = CaptureFamily::window_list();
const CaptureFamily kScreen = CaptureFamily::of_kind(CaptureWorkerKind::Screen);

// Real time only bounds how long a test waits for another thread.
template <class Pred>
bool eventually(Pred pred) {
  // 20000 tries of 250 µs bound each wait at about five seconds of real time, followed by one last
  // check.
  for (int i = 0; i < 20000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(250us);
  }
  return pred();
}

// How the test moves the command's clock while the command sleeps between polls.
enum class Time {
  UntilFiled,  // only once the reaper has filed every worker: the wait then sees the outcome
  Freely,      // straight through the deadline and the grace
};

class Protocol : public ::testing::Test {
 protected:
  std::shared_ptr<CaptureWorkerRegistry> registry = CaptureWorkerRegistry::create();
  ManualClock clock{ManualClock::SleepMode::WaitForAdvance};

  // Runs the command on its own thread and steps its clock; the real reaper
  // files workers meanwhile.
  // `started`, when given, holds the clock until it is true: a worker asked
  // to stop before its thread first runs ends without running its body.
  template <class R>
  R drive(std::function<R()> command, Time time, std::function<bool()> started = {}) {
    auto future = std::async(std::launch::async, std::move(command));
    while (future.wait_for(0s) != std::future_status::ready) {
      // Freely still holds the clock until `started` reports the body running; both modes may
      // advance once live is 0, meaning the reaper has filed every worker.
      bool may_advance = (time == Time::Freely && (!started || started())) || registry->counts().live == 0;
      // Steps the clock only while a thread sleeps on it; otherwise gives real time to the
      // command, worker and reaper.
      if (may_advance && clock.sleepers() > 0) {
        // 100 ms steps reach the 8 s deadline in 80 steps; 5 ms steps match kWorkerPollStep.
        clock.advance(time == Time::Freely ? 100ms : 5ms);
      } else {
        std::this_thread::sleep_for(50us);
      }
    }
    return future.get();
  }

  Result<std::string> window_list(std::function<Content(const CaptureWorkerStopFlag&)> body,
                                  Time time = Time::UntilFiled, std::function<bool()> started = {}) {
    return drive<Result<std::string>>(
        [&] {
          // The lambda holds body and clock by reference; drive waits for the future before
          // window_list returns, so both outlive the command.
          return run_unbound_capture<std::string>(registry, "Loading window list", 8s, kWindowList, body, clock);
        },
        time, std::move(started));
  }
};

TEST_F(Protocol, CompletedUnboundWorkerIsCollectedAndFreesItsFamily) {
  // Success, the body's error and a thrown exception all end as a filed record that the command
  // collects and retires.
  EXPECT_EQ(*window_list([](auto&) { return Content(std::string("[]")); }), "[]");
  EXPECT_EQ(window_list([](auto&) { return Content(Err_text("Failed to list windows")); }).error(),
            "Failed to list windows");
  // An exception from the body is reported as the fixed text "capture worker panicked".
  EXPECT_EQ(window_list([](auto&) -> Content { throw std::bad_alloc(); }).error(), "capture worker panicked");
  EXPECT_EQ(registry->worker_for_family(kWindowList), std::nullopt);
  // All three runs reached the retired count, and none holds the family.
  EXPECT_EQ(registry->counts().retired, 3u);
}

TEST_F(Protocol, SecondJobOfABusyFamilyIsRefusedUntilTheFirstIsReleased) {
  // running tells the test the first body has started; finish keeps it inside its body so the
  // family stays taken.
  std::latch running(1), finish(1);
  auto first = std::async(std::launch::async, [&] {
    return window_list([&](auto&) {
      running.count_down();
      finish.wait();
      return Content(std::string("first"));
    });
  });
  running.wait();
  auto holder = registry->worker_for_family(kWindowList);
  ASSERT_TRUE(holder);
  // Refused at admission as FamilyBusy; the command's text names the holder.
  auto second = window_list([](auto&) { return Content(std::string("second")); });
  EXPECT_EQ(second.error(), "Loading window list is already in progress (" + holder->str() + ")");

  finish.count_down();
  EXPECT_EQ(*first.get(), "first");
  // Once the first run is collected and retired, the family admits again.
  EXPECT_EQ(*window_list([](auto&) { return Content(std::string("third")); }), "third");
}

TEST_F(Protocol, UnboundTimeOutThatNeverEndsIsReclaimedByTheNextJob) {
  std::latch finish(1);
  std::atomic<bool> running{false}, saw_stop{false};
  // Freely passes the 8 s deadline and the 2 s grace while the body blocks; started holds the
  // clock until the body runs, so the stop is not seen before start.
  auto timed_out = window_list(
      [&](const CaptureWorkerStopFlag& stop) {
        running = true;
        finish.wait();  // ignores its stop flag past both deadlines
        saw_stop = stop.requested();
        return Content(std::string("late"));
      },
      Time::Freely, [&] { return running.load(); });
  // Unbound and still live after the grace, the worker keeps its family and the command leaves it
  // registered.
  auto id = registry->worker_for_family(kWindowList);
  ASSERT_TRUE(id);
  EXPECT_EQ(timed_out.error(),
            "Loading window list timed out after 8 seconds; worker termination is pending (" + id->str() + ")");

  finish.count_down();
  // Waits in real time until the reaper files the late worker.
  ASSERT_TRUE(eventually([&] { return registry->capture_worker_status(*id).has_value(); }));
  // The wait's stop request reached the flag even though the body ignored it.
  EXPECT_TRUE(saw_stop);
  // The ended predecessor is released first, so the family admits again.
  EXPECT_EQ(*window_list([](auto&) { return Content(std::string("fresh")); }), "fresh");
  // The late worker's record stays queryable as completed after the next job reclaimed its family.
  EXPECT_TRUE(registry->capture_worker_status(*id)->completed);
}

TEST_F(Protocol, WorkerThatEndsInTheGraceIsReportedEnded) {
  std::atomic<bool> done{false};
  Result<std::string> result = Err_text("");
  // A raw thread and hand stepping, instead of drive, let the test place the worker's end inside
  // the grace.
  std::thread command([&] {
    result = run_unbound_capture<std::string>(registry, "Loading window preview", 5s,
                                              CaptureFamily::window_thumbnail(77),
                                              [](const CaptureWorkerStopFlag& stop) {
                                                while (!stop.requested()) std::this_thread::yield();
                                                return Content(std::string("stopped"));
                                              },
                                              clock);
    done = true;
  });
  // One sleeper means the command has reached its first poll sleep, so the worker has been
  // admitted.
  clock.wait_for_sleepers(1);
  auto id = registry->worker_for_family(CaptureFamily::window_thumbnail(77));
  ASSERT_TRUE(id);
  clock.advance(5s);  // the first deadline: the wait asks the worker to stop
  // The body spins until its stop flag is set, so after the stop request it ends and is filed, or
  // the command has already returned.
  ASSERT_TRUE(eventually([&] { return registry->capture_worker_status(*id).has_value() || done; }));
  while (!done) {
    if (clock.sleepers() > 0) clock.advance(5ms);  // far inside the 2 s grace
    std::this_thread::yield();
  }
  command.join();
  // Ended within the grace, the text carries no "termination is pending" part.
  EXPECT_EQ(result.error(), "Loading window preview timed out after 5 seconds");
  // An ended worker is collected by the command itself.
  EXPECT_EQ(registry->worker_for_family(CaptureFamily::window_thumbnail(77)), std::nullopt);
}

// Something happens between admission and the gate (inside the binding step);
// the worker must end "stopped before start" without running its body.
TEST_F(Protocol, StopOrClosingBeforeTheGateEndsTheWorkerBeforeItsBody) {
  struct Case {
    const char* name;
    std::function<void(const CaptureWorkerId&)> before_gate;
  };
  // Each case acts inside the job's hook, after admission but before the gate opens.
  const Case cases[] = {
      {"stop request without a handle",
       [&](const CaptureWorkerId& id) {
         // NotInstalled because no control handle exists before the gate.
         EXPECT_EQ(*registry->request_capture_worker_stop(id), StopRequestOutcome::NotInstalled);
       }},
      {"exit path closes admission",
       [&](const CaptureWorkerId&) { EXPECT_FALSE(registry->close_capture_registry()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> ran{false};
    CaptureWorkerJob job{CaptureFamily::of_kind(CaptureWorkerKind::Other), {}, false, true,
                         [&](const CaptureWorkerId& id) -> Status {
                           c.before_gate(id);
                           return {};
                         }};
    auto run = drive<CaptureRunOutcome<std::string>>(
        [&] {
          return run_capture_worker<std::string>(registry, job, 15s, [&](auto&) {
            ran = true;
            return Content(std::string("png"));
          }, clock);
        },
        Time::UntilFiled);
    // The run counts as Completed: the worker was filed, and its result carries the
    // stop-before-start error.
    ASSERT_EQ(run.kind, CaptureRunOutcome<std::string>::Kind::Completed);
    EXPECT_EQ(run.result->error(), "capture worker stopped before start");
    EXPECT_FALSE(ran);
    EXPECT_EQ(registry->capture_worker_status(run.worker_id)->message, "capture worker stopped before start");
  }
  // With the worker filed and the registry already Closing, close now drains and returns true.
  EXPECT_TRUE(registry->close_capture_registry());
  // Closed admission refuses the next command outright.
  EXPECT_EQ(window_list([](auto&) { return Content(std::string()); }).error(), "capture admission is closed");
}

TEST_F(Protocol, PoisonedRegistryRefusesBeforeAdmission) {
  // Poison is checked before admission, so no entry is created and live stays 0.
  registry->poison_for_testing();
  EXPECT_EQ(window_list([](auto&) { return Content(std::string()); }).error(), "capture supervisor is poisoned");
  EXPECT_EQ(registry->counts().live, 0u);
}

// --- session-bound runs, with the coordinator's operations as hooks ---

struct FakeSession {
  // Stands in for the coordinator: bound is the worker the session holds, each refuse_ flag makes
  // its hook fail with a coordinator-style text, and parked collects timed-out workers.
  std::shared_ptr<CaptureWorkerRegistry> registry;
  std::optional<CaptureWorkerId> bound;
  bool refuse_bind = false, refuse_park = false, refuse_settle = false;
  std::vector<CaptureWorkerId> parked;

  // Hooks in order: bind, look up the bound worker, settle, park.
  CaptureSessionHooks hooks() {
    return {
        [this](const CaptureWorkerId& id) -> Status {
          if (refuse_bind) return Err_text("StaleRequest { request_id: x }");
          bound = id;
          return {};
        },
        [this]() -> Result<CaptureWorkerId> {
          if (!bound) return Err_text("PendingWorkerMismatch");
          return *bound;
        },
        [this](const CaptureWorkerId& id) -> Status {
          if (refuse_settle) return Err_text("capture-fullscreen worker termination is pending (" + id.str() + "): E");
          bound.reset();
          // Settling clears bound and releases the finished worker through the registry, which
          // frees the family.
          return registry->release_finished_worker(id);
        },
        [this](const CaptureWorkerId& id) -> Status {
          if (refuse_park) return Err_text("InvalidTransition { from: Annotating, next: PendingIndeterminate }");
          parked.push_back(id);
          return {};
        },
    };
  }
};

class SessionProtocol : public Protocol {
 protected:
  FakeSession session{registry};
  CaptureWorkerOwner owner = session_worker_owner(Uuid::random(), Uuid::random(), CaptureWorkerKind::Screen);

  Result<std::string> fullscreen(std::function<Content(const CaptureWorkerStopFlag&)> body,
                                 Time time = Time::UntilFiled) {
    return drive<Result<std::string>>(
        [&] {
          return run_session_capture<std::string>(registry, "capture-fullscreen", 15s, kScreen, owner,
                                                  session.hooks(), body, clock);
        },
        time);
  }
};

TEST_F(SessionProtocol, SuccessIsSettledWithTheSessionNotReleasedByTheCommand) {
  EXPECT_EQ(*fullscreen([](auto&) { return Content(std::string("png")); }), "png");
  // The settle hook cleared bound and released the worker, so the family is free without the
  // command releasing it.
  EXPECT_EQ(session.bound, std::nullopt);
  EXPECT_EQ(registry->worker_for_family(kScreen), std::nullopt);

  session.refuse_settle = true;
  auto refused = fullscreen([](auto&) { return Content(std::string("png")); });
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("worker termination is pending"), std::string::npos);
  // Unsettled: the family stays bound to the worker until the session's clean-up retires it.
  EXPECT_TRUE(registry->worker_for_family(kScreen));
  EXPECT_TRUE(fullscreen([](auto&) { return Content(std::string()); }).error().starts_with(
      "capture-fullscreen is already in progress ("));
}

TEST_F(SessionProtocol, RefusedBindingRollsTheAdmissionBack) {
  session.refuse_bind = true;
  std::atomic<bool> ran{false};
  auto refused = fullscreen([&](auto&) {
    ran = true;
    return Content(std::string("png"));
  });
  // The bind hook fails before the gate, so the command reports a start-gate failure and the
  // admission is removed without the body running.
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().starts_with("capture worker "));
  EXPECT_TRUE(refused.error().ends_with(" could not pass its start gate"));
  EXPECT_EQ(registry->worker_for_family(kScreen), std::nullopt);
  EXPECT_EQ(registry->counts().live, 0u);
  EXPECT_FALSE(ran);
}

TEST_F(SessionProtocol, TimeOutParksTheWorkerWithItsSession) {
  std::latch finish(1);
  auto body = [&](auto&) {
    finish.wait();
    return Content(std::string("png"));
  };
  // Freely runs past deadline and grace while the body waits on finish, so the command parks the
  // worker with the session.
  auto timed_out = fullscreen(body, Time::Freely);
  ASSERT_EQ(session.parked.size(), 1u);
  EXPECT_EQ(timed_out.error(), "capture-fullscreen timed out after 15 seconds; worker termination is pending (" +
                                   session.parked[0].str() + ")");
  finish.count_down();
  // Session-bound: the command leaves the ended worker for the session's clean-up.
  ASSERT_TRUE(eventually([&] { return registry->capture_worker_status(session.parked[0]).has_value(); }));
  // The command left the ended worker in place, so it still holds kScreen.
  EXPECT_EQ(registry->worker_for_family(kScreen), session.parked[0]);

  session.refuse_park = true;
  // Releases the parked worker by hand so the next run can be admitted.
  ASSERT_TRUE(registry->release_finished_worker(session.parked[0]).ok());
  std::latch second_finish(1);
  auto refused = fullscreen(
      [&](auto&) {
        second_finish.wait();
        return Content(std::string());
      },
      Time::Freely);
  // A refused park passes the hook's text through unchanged.
  EXPECT_EQ(refused.error(), "InvalidTransition { from: Annotating, next: PendingIndeterminate }");
  second_finish.count_down();
  // The worker still reads the latch on its way out; it must be gone first.
  EXPECT_TRUE(eventually([&] { return registry->counts().live == 0; }));
}

TEST_F(SessionProtocol, FailureIsSettledAndKeepsTheBodysText) {
  // A body failure is settled like a success, and the body's own text is the command's error.
  EXPECT_EQ(fullscreen([](auto&) { return Content(Err_text("Screen recording permission not granted")); }).error(),
            "Screen recording permission not granted");
  EXPECT_EQ(registry->worker_for_family(kScreen), std::nullopt);
}

}  // namespace
}  // namespace qv::capture

/*
 * Tests `RegistryWorkerLedger` on a registry whose reaper is off and whose worker is a fake
 * control. The test walks one session worker through its life: admit it, open its gate, look it up
 * by action, stop it, mark it finished, reap it, read the terminal proof, take the finished
 * worker, then retire it.
 */
#include "capture/worker/registry_worker_ledger.h"

#include <gtest/gtest.h>

#include "capture/worker/capture_command_run.h"
#include "capture/worker/tests/fake_worker_control.h"

namespace qv::capture {
namespace {

TEST(RegistryWorkerLedger, ActionsAndKindsMapByName) {
  EXPECT_EQ(worker_kind_of(CaptureAction::Region), CaptureWorkerKind::Region);
  EXPECT_EQ(worker_kind_of(CaptureAction::Window), CaptureWorkerKind::Window);
  EXPECT_EQ(worker_kind_of(CaptureAction::Markup), CaptureWorkerKind::Markup);
  EXPECT_EQ(action_of(CaptureWorkerKind::Scroll), CaptureAction::Scroll);
  EXPECT_EQ(action_of(CaptureWorkerKind::Other), std::nullopt);
}

TEST(RegistryWorkerLedger, EndedSessionWorkerGivesTheTerminalProofAndRetires) {
  // With the background reaper off, the test decides when reaping happens by calling `reap_once`
  // itself.
  auto registry = CaptureWorkerRegistry::create({.start_reaper = false});
  RegistryWorkerLedger ledger(registry);
  const Uuid request = Uuid::random(), session = Uuid::random();
  auto admitted = registry->admit_capture_worker(CaptureFamily::of_kind(CaptureWorkerKind::Window),
                                                 session_worker_owner(request, session, CaptureWorkerKind::Window));
  ASSERT_TRUE(admitted.ok());
  const Uuid id = admitted->worker_id;
  auto control = std::make_shared<testing::FakeWorkerControl>();
  ASSERT_TRUE(registry->open_capture_worker_gate(id, control, admitted->record_cell).ok());
  EXPECT_EQ(ledger.worker_for_action(CaptureAction::Window), id);
  // While the worker is live, `status` has no record to give.
  EXPECT_EQ(ledger.status(id), std::nullopt);  // still live

  ledger.request_stop(id);
  EXPECT_EQ(control->stops, 1);
  control->finished = true;
  registry->reap_once();
  auto proof = ledger.status(id);
  ASSERT_TRUE(proof);
  EXPECT_TRUE(record_proves_worker_end(*proof, id, CaptureAction::Window, request, session));
  // The proof is tied to its action, so checking it with a different action fails.
  EXPECT_FALSE(record_proves_worker_end(*proof, id, CaptureAction::Region, request, session));

  // Retiring is refused while the worker is joining, until `take_finished` has taken it.
  EXPECT_EQ(ledger.retire(id).error(), "capture worker " + id.str() + " is joining");
  EXPECT_TRUE(ledger.take_finished(id).ok());
  EXPECT_TRUE(ledger.retire(id).ok());
  // A second retire also succeeds.
  EXPECT_TRUE(ledger.retire(id).ok());
  EXPECT_EQ(ledger.worker_for_action(CaptureAction::Window), std::nullopt);
}

}  // namespace
}  // namespace qv::capture

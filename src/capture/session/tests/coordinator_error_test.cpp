/*
 * Pins the exact JSON object and text rendering of each CaptureCoordinatorError constructor
 * against a golden table, and checks how the text form escapes string contents. Expected strings
 * use $A and $B placeholders, which fill swaps for the two fixed UUID strings before comparing.
 * Each row's kind() goes into a set, and the test requires 32 distinct kinds across the table.
 */
#include "capture/session/coordinator_error.h"

#include <gtest/gtest.h>

#include <set>

namespace qv::capture {
namespace {

using E = CaptureCoordinatorError;

// Both ids are parsed at static initialisation and dereferenced unchecked. The matching string
// constants below must spell the same UUIDs in the lowercase hyphenated form that the writers
// emit, or every placeholder comparison fails.
const Uuid kA = *Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");
const Uuid kB = *Uuid::parse("00000000-0000-4000-8000-0000000000b2");
constexpr const char* kAs = "67e55044-10b1-426f-9247-bb680e5fe0c8";
constexpr const char* kBs = "00000000-0000-4000-8000-0000000000b2";

// One expected rendering per error. json and text may contain $A or $B placeholders, which fill
// resolves.
struct Golden {
  E error;
  std::string json;
  std::string text;
};

// Replaces every $A with kAs and then every $B with kBs. For example,
// {"expected":"$A","actual":"$B"} becomes the two full UUID strings. The inner loop searches from
// the start after each replacement, which ends only because the inserted UUID text never contains
// either placeholder.
std::string fill(std::string s) {
  for (auto [from, to] : {std::pair{std::string("$A"), std::string(kAs)}, std::pair{std::string("$B"), std::string(kBs)}}) {
    for (size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, from.size(), to);
  }
  return s;
}

TEST(CoordinatorError, EveryVariantHasItsJsonObjectAndTextForm) {
  // The table has 33 rows. unauthorized_window appears twice, to show an absent active label as
  // JSON null and text None versus a present one as Some("..."). lock_poisoned renders under the
  // generic internal code. pending_worker_mismatch spells the nil Uuid() literally because fill
  // has no placeholder for it.
  const Golden table[] = {
      {E::stale_request(kA), R"({"code":"staleRequest","requestId":"$A"})", "StaleRequest { request_id: $A }"},
      {E::stale_session(kA), R"({"code":"staleSession","sessionId":"$A"})", "StaleSession { session_id: $A }"},
      {E::invalid_transition(CapturePhase::Delayed, CapturePhase::Selecting),
       R"({"code":"invalidTransition","from":"delayed","next":"selecting"})",
       "InvalidTransition { from: Delayed, next: Selecting }"},
      {E::invalid_action(CaptureAction::Ocr), R"({"code":"invalidAction","action":"ocr"})",
       "InvalidAction { action: Ocr }"},
      {E::invalid_source_bounds(0, 20), R"({"code":"invalidSourceBounds","width":0,"height":20})",
       "InvalidSourceBounds { width: 0, height: 20 }"},
      {E::invalid_crop({0, 0, 10, 20}, {5, 6}),
       R"({"code":"invalidCrop","crop":{"x":0,"y":0,"width":10,"height":20},"sourceBounds":{"width":5,"height":6}})",
       "InvalidCrop { crop: PixelRect { x: 0, y: 0, width: 10, height: 20 }, source_bounds: SourceBounds { width: 5, "
       "height: 6 } }"},
      {E::empty_source_png(), R"({"code":"emptySourcePng"})", "EmptySourcePng"},
      {E::invalid_window_label(), R"({"code":"invalidWindowLabel"})", "InvalidWindowLabel"},
      {E::active_window_immutable(), R"({"code":"activeWindowImmutable"})", "ActiveWindowImmutable"},
      {E::conflicting_window_label("a", "b\"c"),
       R"({"code":"conflictingWindowLabel","leaseWindowLabel":"a","sourceWindowLabel":"b\"c"})",
       R"(ConflictingWindowLabel { lease_window_label: "a", source_window_label: "b\"c" })"},
      {E::unauthorized_window(std::nullopt, "main"),
       R"({"code":"unauthorizedWindow","activeWindowLabel":null,"callerWindowLabel":"main"})",
       R"(UnauthorizedWindow { active_window_label: None, caller_window_label: "main" })"},
      {E::unauthorized_window("region-overlay-0", "pin-1"),
       R"({"code":"unauthorizedWindow","activeWindowLabel":"region-overlay-0","callerWindowLabel":"pin-1"})",
       R"(UnauthorizedWindow { active_window_label: Some("region-overlay-0"), caller_window_label: "pin-1" })"},
      {E::unauthorized_legacy_caller("region-overlay-0"),
       R"({"code":"unauthorizedLegacyCaller","callerWindowLabel":"region-overlay-0"})",
       R"(UnauthorizedLegacyCaller { caller_window_label: "region-overlay-0" })"},
      {E::session_not_ready(kA), R"({"code":"sessionNotReady","sessionId":"$A"})", "SessionNotReady { session_id: $A }"},
      {E::finalization_in_progress(kA), R"({"code":"finalizationInProgress","operationId":"$A"})",
       "FinalizationInProgress { operation_id: $A }"},
      {E::finalization_operation_mismatch(kA, kB),
       R"({"code":"finalizationOperationMismatch","expected":"$A","actual":"$B"})",
       "FinalizationOperationMismatch { expected: $A, actual: $B }"},
      {E::finalization_kind_mismatch(MarkupCompletionKind::Copy, MarkupCompletionKind::Save),
       R"({"code":"finalizationKindMismatch","expected":"copy","actual":"save"})",
       "FinalizationKindMismatch { expected: Copy, actual: Save }"},
      {E::finalization_not_active(kA), R"({"code":"finalizationNotActive","sessionId":"$A"})",
       "FinalizationNotActive { session_id: $A }"},
      {E::finalized_png_not_ready(kA), R"({"code":"finalizedPngNotReady","operationId":"$A"})",
       "FinalizedPngNotReady { operation_id: $A }"},
      {E::finalized_png_already_installed(kA), R"({"code":"finalizedPngAlreadyInstalled","operationId":"$A"})",
       "FinalizedPngAlreadyInstalled { operation_id: $A }"},
      {E::empty_finalized_png(), R"({"code":"emptyFinalizedPng"})", "EmptyFinalizedPng"},
      {E::markup_not_representable(), R"({"code":"markupNotRepresentable"})", "MarkupNotRepresentable"},
      {E::legacy_action_mismatch(CaptureAction::Markup, LegacyCaptureAction::Region),
       R"({"code":"legacyActionMismatch","expected":"markup","actual":"region"})",
       "LegacyActionMismatch { expected: Markup, actual: Region }"},
      {E::legacy_terminal_not_allowed(LegacyCaptureAction::Region, DeliveryOutcome::Delivered, CapturePhase::Capturing),
       R"({"code":"legacyTerminalNotAllowed","action":"region","outcome":"delivered","phase":"capturing"})",
       "LegacyTerminalNotAllowed { action: Region, outcome: Delivered, phase: Capturing }"},
      {E::conflicting_terminal(), R"({"code":"conflictingTerminal"})", "ConflictingTerminal"},
      {E::pending_worker_in_progress(kA), R"({"code":"pendingWorkerInProgress","workerId":"$A"})",
       "PendingWorkerInProgress { worker_id: $A }"},
      {E::pending_worker_mismatch(Uuid(), kB),
       R"({"code":"pendingWorkerMismatch","expected":"00000000-0000-0000-0000-000000000000","actual":"$B"})",
       "PendingWorkerMismatch { expected: 00000000-0000-0000-0000-000000000000, actual: $B }"},
      {E::cleanup_not_reserved(kA), R"({"code":"cleanupNotReserved","sessionId":"$A"})",
       "CleanupNotReserved { session_id: $A }"},
      {E::cleanup_id_mismatch(kA, kB), R"({"code":"cleanupIdMismatch","expected":"$A","actual":"$B"})",
       "CleanupIdMismatch { expected: $A, actual: $B }"},
      {E::cleanup_incomplete(kA, kB), R"({"code":"cleanupIncomplete","sessionId":"$A","cleanupId":"$B"})",
       "CleanupIncomplete { session_id: $A, cleanup_id: $B }"},
      {E::cleanup_step_not_required(CleanupStep::RestoreFocus),
       R"({"code":"cleanupStepNotRequired","step":"restoreFocus"})", "CleanupStepNotRequired { step: RestoreFocus }"},
      {E::cleanup_step_failed(CleanupStep::ClearOverlayBytes, "owned capture window did not close\n"),
       R"({"code":"cleanupStepFailed","step":"clearOverlayBytes","message":"owned capture window did not close\n"})",
       R"(CleanupStepFailed { step: ClearOverlayBytes, message: "owned capture window did not close\n" })"},
      {E::lock_poisoned(), R"({"code":"internal","message":"capture coordinator lock poisoned"})",
       R"(Internal { message: "capture coordinator lock poisoned" })"},
  };
  std::set<int> kinds;
  for (const auto& g : table) {
    // Tags any failure with the row's expected text so the failing variant can be identified.
    SCOPED_TRACE(g.text);
    // Compares compact dump() output, so the golden strings also fix key order, with "code" always
    // first.
    EXPECT_EQ(g.error.to_json().dump(), fill(g.json));
    EXPECT_EQ(g.error.text(), fill(g.text));
    kinds.insert(static_cast<int>(g.error.kind()));
  }
  // Two of the 33 rows share a kind, so exactly 32 distinct kind() values are expected. A row that
  // maps to an already-counted kind, or a missing row, changes this count.
  EXPECT_EQ(kinds.size(), 32u);
}

TEST(CoordinatorError, TextsEscapeQuotesBackslashesAndControls) {
  EXPECT_EQ(E::internal("a\\b\"c\td\x01").text(), R"(Internal { message: "a\\b\"c\td\u{1}" })");
}

}  // namespace
}  // namespace qv::capture

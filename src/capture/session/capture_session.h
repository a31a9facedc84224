#pragma once
// The coordinator's one session record, its quick-markup part, the recorded end
// of a session with the clean-up it reserved, and the snapshots handed out
// (lease, release outcome, session view).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/uuid.h"
#include "capture/session/capture_types.h"
#include "shell/byte_arrays.h"

namespace qv::capture {

struct MarkupFinalization {
  MarkupCompletionKind kind = MarkupCompletionKind::Copy;
  Uuid operation_id;
  bool delivery_in_progress = false;
  // The completion gave up on this finalization without rolling it back (the
  // clipboard may still hold a helper): no further copy, but a cancel may end
  // the session.
  bool delivery_ended = false;
};

struct QuickMarkupState {
  std::vector<uint8_t> source_png;  // never empty
  std::optional<std::string> focus_target;
  std::optional<std::string> window_label;
  std::map<Uuid, std::vector<uint8_t>> finalized_pngs;
  Uuid session_id;
  Uuid request_id;
  SourceBounds source_bounds;
  std::optional<PixelRect> crop;
  std::optional<MarkupFinalization> finalization;
};

// The capture worker bound to the session while a capture command runs.
struct PendingWorker {
  uint8_t flag = 1;
  CaptureAction action = CaptureAction::Screen;
  Uuid worker_id;
};

// Bits of the clean-up step set, in step order.
inline constexpr uint8_t step_bit(CleanupStep s) { return static_cast<uint8_t>(1u << static_cast<unsigned>(s)); }
inline constexpr CleanupStep kCleanupSteps[] = {CleanupStep::ClearOverlayBytes, CleanupStep::RemovePayload,
                                                CleanupStep::StopCaptureWorker, CleanupStep::RestoreFocus};

// What the end of one session leaves to undo, under its own clean-up id.
struct CleanupPlan {
  std::optional<std::string> owned_window_label;
  std::optional<std::string> focus_target;
  Uuid request_id;
  std::optional<Uuid> worker_session_id;
  std::optional<Uuid> worker_id;
  std::optional<Uuid> payload_operation_id;
  bool clear_overlay_bytes = false;
  bool stop_capture_worker = false;
  bool restore_focus = false;
  CaptureAction action = CaptureAction::Screen;
  Uuid session_id;
  Uuid cleanup_id;

  bool needs(CleanupStep step) const;
  bool operator==(const CleanupPlan&) const = default;
};

// The recorded terminal outcome of a session.
struct CancelTerminal {
  Uuid request_id;
  bool operator==(const CancelTerminal&) const = default;
};
struct LegacyOutcomeTerminal {
  LegacyCaptureAction action;
  Uuid request_id;
  Uuid session_id;
  DeliveryOutcome outcome;
  bool operator==(const LegacyOutcomeTerminal&) const = default;
};
struct PendingWorkerEndedTerminal {
  Uuid request_id;
  Uuid worker_id;
  CaptureAction action;
  uint8_t worker_flag;
  bool operator==(const PendingWorkerEndedTerminal&) const = default;
};
struct MarkupCompletionTerminal {
  Uuid session_id;
  Uuid operation_id;
  MarkupCompletionKind kind;
  bool operator==(const MarkupCompletionTerminal&) const = default;
};
using CaptureTerminal =
    std::variant<CancelTerminal, LegacyOutcomeTerminal, PendingWorkerEndedTerminal, MarkupCompletionTerminal>;

struct CleanupReservation {
  CleanupPlan plan;
  CaptureTerminal terminal;
  uint8_t completed_steps = 0;
};

struct CaptureSession {
  Uuid request_id;
  Uuid session_id;
  CaptureAction action = CaptureAction::Screen;
  CapturePhase phase = CapturePhase::Delayed;
  std::optional<std::string> active_window_label;
  std::optional<std::string> previous_focus;
  std::optional<QuickMarkupState> quick_markup;
  std::optional<CleanupReservation> reservation;
  std::optional<PendingWorker> pending_worker;
};

struct LastReleased {
  Uuid session_id;
  Uuid cleanup_id;
  bool operator==(const LastReleased&) const = default;
};

// A snapshot of the session for its owner.
struct CaptureLease {
  std::optional<std::string> active_window_label;
  Uuid request_id;
  Uuid session_id;
  CapturePhase phase = CapturePhase::Delayed;
  CaptureAction action = CaptureAction::Screen;
  bool operator==(const CaptureLease&) const = default;
};
CaptureLease lease_of(const CaptureSession& s);

// Released, or PendingIndeterminate with the lease.
struct ReleaseOutcome {
  std::optional<CaptureLease> pending_lease;
  static ReleaseOutcome released() { return {}; }
  static ReleaseOutcome pending(CaptureLease lease) { return {std::move(lease)}; }
  bool is_released() const { return !pending_lease; }
};

struct QuickMarkupSessionView {
  Uuid session_id;
  std::vector<uint8_t> png;
  SourceBounds source_bounds;
  std::optional<PixelRect> crop;
  std::optional<std::string> active_window_label;
};

Json to_json(const CaptureLease& lease);
Json to_json(const ReleaseOutcome& outcome);
// The view as a reply with its PNG apart from the text: a monitor's worth of
// bytes written as numbers, and parsed back, cost more than the rest of the
// promotion's round trip. The page reads the PNG as a byte array.
shell::SplitJson session_view_reply(QuickMarkupSessionView view);

}  // namespace qv::capture

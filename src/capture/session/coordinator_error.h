/*
 * A coordinator error is a Kind tag with an ordered list of named fields, filled by one static
 * constructor per variant. Because the constructor is private, errors can only be made through
 * those constructors. The same fields render two ways: text() for plain-text errors and to_json()
 * for pages. Equality compares the kind plus each field's text name and JSON value. The step and
 * the message are duplicated outside the fields for the cleanup and internal variants, and
 * CaptureResult pairs any value with this error.
 */
#pragma once
// The capture coordinator's error: 32 variants, sent to pages as a coded JSON
// object ({"code": "staleRequest", "requestId": ...}) and embedded in plain-text
// errors as its text form (StaleRequest { request_id: ... }).

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/uuid.h"
#include "capture/session/capture_types.h"

namespace qv::capture {

class CaptureCoordinatorError {
 public:
  // The order must match kNames in the source file, which name() indexes by this enum's value.
  enum class Kind : uint8_t {
    StaleRequest, StaleSession, InvalidTransition, InvalidAction, InvalidSourceBounds, InvalidCrop,
    EmptySourcePng, InvalidWindowLabel, ActiveWindowImmutable, ConflictingWindowLabel, UnauthorizedWindow,
    UnauthorizedLegacyCaller, SessionNotReady, FinalizationInProgress, FinalizationOperationMismatch,
    FinalizationKindMismatch, FinalizationNotActive, FinalizedPngNotReady, FinalizedPngAlreadyInstalled,
    EmptyFinalizedPng, MarkupNotRepresentable, LegacyActionMismatch, LegacyTerminalNotAllowed,
    ConflictingTerminal, PendingWorkerInProgress, PendingWorkerMismatch, CleanupNotReserved, CleanupIdMismatch,
    CleanupIncomplete, CleanupStepNotRequired, CleanupStepFailed, Internal,
  };

  static CaptureCoordinatorError stale_request(const Uuid& request_id);
  static CaptureCoordinatorError stale_session(const Uuid& session_id);
  static CaptureCoordinatorError invalid_transition(CapturePhase from, CapturePhase next);
  static CaptureCoordinatorError invalid_action(CaptureAction action);
  static CaptureCoordinatorError invalid_source_bounds(uint32_t width, uint32_t height);
  static CaptureCoordinatorError invalid_crop(const PixelRect& crop, const SourceBounds& bounds);
  static CaptureCoordinatorError empty_source_png();
  static CaptureCoordinatorError invalid_window_label();
  static CaptureCoordinatorError active_window_immutable();
  static CaptureCoordinatorError conflicting_window_label(const std::string& lease_label, const std::string& source_label);
  static CaptureCoordinatorError unauthorized_window(const std::optional<std::string>& active, const std::string& caller);
  static CaptureCoordinatorError unauthorized_legacy_caller(const std::string& caller);
  static CaptureCoordinatorError session_not_ready(const Uuid& session_id);
  static CaptureCoordinatorError finalization_in_progress(const Uuid& operation_id);
  static CaptureCoordinatorError finalization_operation_mismatch(const Uuid& expected, const Uuid& actual);
  static CaptureCoordinatorError finalization_kind_mismatch(MarkupCompletionKind expected, MarkupCompletionKind actual);
  static CaptureCoordinatorError finalization_not_active(const Uuid& session_id);
  static CaptureCoordinatorError finalized_png_not_ready(const Uuid& operation_id);
  static CaptureCoordinatorError finalized_png_already_installed(const Uuid& operation_id);
  static CaptureCoordinatorError empty_finalized_png();
  static CaptureCoordinatorError markup_not_representable();
  static CaptureCoordinatorError legacy_action_mismatch(CaptureAction expected, LegacyCaptureAction actual);
  static CaptureCoordinatorError legacy_terminal_not_allowed(LegacyCaptureAction action, DeliveryOutcome outcome,
                                                             CapturePhase phase);
  static CaptureCoordinatorError conflicting_terminal();
  static CaptureCoordinatorError pending_worker_in_progress(const Uuid& worker_id);
  static CaptureCoordinatorError pending_worker_mismatch(const Uuid& expected, const Uuid& actual);
  static CaptureCoordinatorError cleanup_not_reserved(const Uuid& session_id);
  static CaptureCoordinatorError cleanup_id_mismatch(const Uuid& expected, const Uuid& actual);
  static CaptureCoordinatorError cleanup_incomplete(const Uuid& session_id, const Uuid& cleanup_id);
  static CaptureCoordinatorError cleanup_step_not_required(CleanupStep step);
  static CaptureCoordinatorError cleanup_step_failed(CleanupStep step, const std::string& message);
  static CaptureCoordinatorError internal(const std::string& message);
  // Internal "capture coordinator lock poisoned".
  static CaptureCoordinatorError lock_poisoned();

  Kind kind() const { return kind_; }
  // The variant name: "StaleRequest".
  std::string_view name() const;
  // The JSON code: "staleRequest".
  std::string code() const;
  // The step of CleanupStepFailed and CleanupStepNotRequired.
  std::optional<CleanupStep> step() const { return step_; }
  // The message of Internal and CleanupStepFailed.
  const std::string& message() const { return message_; }

  // text() renders Name { field: value, ... }, while to_json() renders the code plus each field
  // under its JSON key.
  std::string text() const;
  Json to_json() const;

  // step_ and message_ are not compared here. They repeat values that already sit in fields_,
  // which is compared.
  bool operator==(const CaptureCoordinatorError& other) const { return kind_ == other.kind_ && fields_ == other.fields_; }

 private:
  struct Field {
    std::string text_name;  // snake_case
    std::string json_key;   // camelCase
    std::string text;       // the value's text form
    Json json;
    // Only text_name and json are compared; json_key and the text form are left out.
    bool operator==(const Field& o) const { return text_name == o.text_name && json == o.json; }
  };
  // Private, so errors come only from the static constructors, each of which adds the fields its
  // kind needs.
  explicit CaptureCoordinatorError(Kind kind) : kind_(kind) {}
  // Both return *this so that several fields can be chained onto a freshly built error.
  CaptureCoordinatorError& add(std::string text_name, std::string json_key, std::string text, Json json);
  CaptureCoordinatorError& uuid(std::string text_name, std::string json_key, const Uuid& id);

  Kind kind_;
  // Fields in the order the constructor added them. The list is empty for kinds such as
  // EmptySourcePng or ConflictingTerminal.
  std::vector<Field> fields_;
  // Set only by cleanup_step_not_required and cleanup_step_failed.
  std::optional<CleanupStep> step_;
  // Set only by internal and cleanup_step_failed, and empty for every other kind.
  std::string message_;
};

// Results whose error is a coordinator error.
template <class T>
using CaptureResult = Result<T, CaptureCoordinatorError>;

}  // namespace qv::capture

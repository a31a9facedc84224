/*
 * Builds coordinator errors as a kind plus an ordered list of fields. Each field carries a
 * snake_case text name, a camelCase JSON key, a text form and a JSON value. The named constructors
 * fill those fields, text() joins them into StaleRequest { request_id: ... }, and to_json() builds
 * an object keyed by code() and the JSON keys. CleanupStepFailed, CleanupStepNotRequired and
 * Internal also copy their step or message into dedicated members, so callers can read them
 * without going through the fields.
 */
#include "capture/session/coordinator_error.h"

#include <array>

namespace qv::capture {
namespace {

using E = CaptureCoordinatorError;

// name() indexes this table by the Kind's numeric value, so the order must match Kind's
// declaration exactly: 32 entries, one per variant, ending with Internal.
constexpr std::array<std::string_view, 32> kNames{
    "StaleRequest", "StaleSession", "InvalidTransition", "InvalidAction", "InvalidSourceBounds", "InvalidCrop",
    "EmptySourcePng", "InvalidWindowLabel", "ActiveWindowImmutable", "ConflictingWindowLabel",
    "UnauthorizedWindow", "UnauthorizedLegacyCaller", "SessionNotReady", "FinalizationInProgress",
    "FinalizationOperationMismatch", "FinalizationKindMismatch", "FinalizationNotActive", "FinalizedPngNotReady",
    "FinalizedPngAlreadyInstalled", "EmptyFinalizedPng", "MarkupNotRepresentable", "LegacyActionMismatch",
    "LegacyTerminalNotAllowed", "ConflictingTerminal", "PendingWorkerInProgress", "PendingWorkerMismatch",
    "CleanupNotReserved", "CleanupIdMismatch", "CleanupIncomplete", "CleanupStepNotRequired",
    "CleanupStepFailed", "Internal"};

// Pairs an enumeration's text name ("Capturing") with its JSON form, so one field shows the
// variant name in text() and the wire name in to_json().
template <class Enum>
std::pair<std::string, Json> enum_value(Enum v) {
  return {std::string(text_name(v)), to_json(v)};
}

}  // namespace

// Fields keep insertion order. That is the order text() prints them in, and for equal kinds it is
// also part of what operator== compares.
E& E::add(std::string text_name, std::string json_key, std::string text, Json json) {
  fields_.push_back({std::move(text_name), std::move(json_key), std::move(text), std::move(json)});
  return *this;
}

// The id's string form serves as both the text form and the JSON value, so unlike window labels it
// is printed unquoted in text().
E& E::uuid(std::string text_name, std::string json_key, const Uuid& id) {
  return add(std::move(text_name), std::move(json_key), id.str(), id.str());
}

// Unpacks enum_value's pair and adds it as one field. The do/while(0) wrapper makes the macro
// behave as a single statement, for example after an if.
#define QV_ENUM_FIELD(err, tname, jkey, value)        \
  do {                                                \
    auto [t, j] = enum_value(value);                  \
    (err).add(tname, jkey, std::move(t), std::move(j)); \
  } while (0)

// uuid returns an lvalue reference to the temporary, so std::move is needed to move the finished
// error out instead of copying it.
E E::stale_request(const Uuid& id) { return std::move(E(Kind::StaleRequest).uuid("request_id", "requestId", id)); }
E E::stale_session(const Uuid& id) { return std::move(E(Kind::StaleSession).uuid("session_id", "sessionId", id)); }

E E::invalid_transition(CapturePhase from, CapturePhase next) {
  E e(Kind::InvalidTransition);
  QV_ENUM_FIELD(e, "from", "from", from);
  QV_ENUM_FIELD(e, "next", "next", next);
  return e;
}

E E::invalid_action(CaptureAction action) {
  E e(Kind::InvalidAction);
  QV_ENUM_FIELD(e, "action", "action", action);
  return e;
}

// Width and height keep their numbers in JSON and their decimal strings in text, so width 0 prints
// as width: 0 and serialises as 0.
E E::invalid_source_bounds(uint32_t width, uint32_t height) {
  E e(Kind::InvalidSourceBounds);
  e.add("width", "width", std::to_string(width), width);
  e.add("height", "height", std::to_string(height), height);
  return e;
}

E E::invalid_crop(const PixelRect& crop, const SourceBounds& bounds) {
  E e(Kind::InvalidCrop);
  e.add("crop", "crop", text_form(crop), capture::to_json(crop));
  e.add("source_bounds", "sourceBounds", text_form(bounds), capture::to_json(bounds));
  return e;
}

E E::empty_source_png() { return E(Kind::EmptySourcePng); }
E E::invalid_window_label() { return E(Kind::InvalidWindowLabel); }
E E::active_window_immutable() { return E(Kind::ActiveWindowImmutable); }

// Both labels appear quoted with escapes in the text form and as plain strings in JSON.
E E::conflicting_window_label(const std::string& lease_label, const std::string& source_label) {
  E e(Kind::ConflictingWindowLabel);
  e.add("lease_window_label", "leaseWindowLabel", quoted_text(lease_label), lease_label);
  e.add("source_window_label", "sourceWindowLabel", quoted_text(source_label), source_label);
  return e;
}

// An absent active label prints as None in text and null in JSON. A present label "overlay" prints
// as Some("overlay") and serialises as the plain string.
E E::unauthorized_window(const std::optional<std::string>& active, const std::string& caller) {
  E e(Kind::UnauthorizedWindow);
  e.add("active_window_label", "activeWindowLabel", active ? "Some(" + quoted_text(*active) + ")" : "None",
        active ? Json(*active) : Json(nullptr));
  e.add("caller_window_label", "callerWindowLabel", quoted_text(caller), caller);
  return e;
}

E E::unauthorized_legacy_caller(const std::string& caller) {
  E e(Kind::UnauthorizedLegacyCaller);
  e.add("caller_window_label", "callerWindowLabel", quoted_text(caller), caller);
  return e;
}

E E::session_not_ready(const Uuid& id) { return std::move(E(Kind::SessionNotReady).uuid("session_id", "sessionId", id)); }
E E::finalization_in_progress(const Uuid& id) {
  return std::move(E(Kind::FinalizationInProgress).uuid("operation_id", "operationId", id));
}
E E::finalization_operation_mismatch(const Uuid& expected, const Uuid& actual) {
  return std::move(E(Kind::FinalizationOperationMismatch).uuid("expected", "expected", expected).uuid("actual", "actual", actual));
}

E E::finalization_kind_mismatch(MarkupCompletionKind expected, MarkupCompletionKind actual) {
  E e(Kind::FinalizationKindMismatch);
  QV_ENUM_FIELD(e, "expected", "expected", expected);
  QV_ENUM_FIELD(e, "actual", "actual", actual);
  return e;
}

E E::finalization_not_active(const Uuid& id) {
  return std::move(E(Kind::FinalizationNotActive).uuid("session_id", "sessionId", id));
}
E E::finalized_png_not_ready(const Uuid& id) {
  return std::move(E(Kind::FinalizedPngNotReady).uuid("operation_id", "operationId", id));
}
E E::finalized_png_already_installed(const Uuid& id) {
  return std::move(E(Kind::FinalizedPngAlreadyInstalled).uuid("operation_id", "operationId", id));
}
E E::empty_finalized_png() { return E(Kind::EmptyFinalizedPng); }
E E::markup_not_representable() { return E(Kind::MarkupNotRepresentable); }

E E::legacy_action_mismatch(CaptureAction expected, LegacyCaptureAction actual) {
  E e(Kind::LegacyActionMismatch);
  QV_ENUM_FIELD(e, "expected", "expected", expected);
  QV_ENUM_FIELD(e, "actual", "actual", actual);
  return e;
}

E E::legacy_terminal_not_allowed(LegacyCaptureAction action, DeliveryOutcome outcome, CapturePhase phase) {
  E e(Kind::LegacyTerminalNotAllowed);
  QV_ENUM_FIELD(e, "action", "action", action);
  QV_ENUM_FIELD(e, "outcome", "outcome", outcome);
  QV_ENUM_FIELD(e, "phase", "phase", phase);
  return e;
}

E E::conflicting_terminal() { return E(Kind::ConflictingTerminal); }
E E::pending_worker_in_progress(const Uuid& id) {
  return std::move(E(Kind::PendingWorkerInProgress).uuid("worker_id", "workerId", id));
}
E E::pending_worker_mismatch(const Uuid& expected, const Uuid& actual) {
  return std::move(E(Kind::PendingWorkerMismatch).uuid("expected", "expected", expected).uuid("actual", "actual", actual));
}
E E::cleanup_not_reserved(const Uuid& id) {
  return std::move(E(Kind::CleanupNotReserved).uuid("session_id", "sessionId", id));
}
E E::cleanup_id_mismatch(const Uuid& expected, const Uuid& actual) {
  return std::move(E(Kind::CleanupIdMismatch).uuid("expected", "expected", expected).uuid("actual", "actual", actual));
}
E E::cleanup_incomplete(const Uuid& session_id, const Uuid& cleanup_id) {
  return std::move(E(Kind::CleanupIncomplete).uuid("session_id", "sessionId", session_id).uuid("cleanup_id", "cleanupId", cleanup_id));
}

// Besides the field, the step is stored in step_ so that step() can report it directly.
E E::cleanup_step_not_required(CleanupStep step) {
  E e(Kind::CleanupStepNotRequired);
  QV_ENUM_FIELD(e, "step", "step", step);
  e.step_ = step;
  return e;
}

// The message appears quoted in text() and raw in JSON. It is also kept in message_ for message().
E E::cleanup_step_failed(CleanupStep step, const std::string& message) {
  E e(Kind::CleanupStepFailed);
  QV_ENUM_FIELD(e, "step", "step", step);
  e.add("message", "message", quoted_text(message), message);
  e.step_ = step;
  e.message_ = message;
  return e;
}

E E::internal(const std::string& message) {
  E e(Kind::Internal);
  e.add("message", "message", quoted_text(message), message);
  e.message_ = message;
  return e;
}

// Built through internal(), so it has kind Internal and compares equal to internal() called with
// the same message.
E E::lock_poisoned() { return internal("capture coordinator lock poisoned"); }

// Looks up kNames by the kind's numeric value.
std::string_view E::name() const { return kNames[static_cast<size_t>(kind_)]; }

// Lower-cases only the first character by its ASCII offset, so StaleRequest becomes staleRequest.
// Every name in kNames starts with an uppercase ASCII letter.
std::string E::code() const {
  std::string c(name());
  c[0] = static_cast<char>(c[0] - 'A' + 'a');
  return c;
}

// A kind without fields prints just its name, such as EmptySourcePng. Otherwise the output looks
// like InvalidSourceBounds { width: 0, height: 5 }.
std::string E::text() const {
  std::string out(name());
  if (fields_.empty()) return out;
  out += " { ";
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (i) out += ", ";
    out += fields_[i].text_name + ": " + fields_[i].text;
  }
  return out + " }";
}

// Produces, for example, {"code": "invalidSourceBounds", "width": 0, "height": 5}. The text forms
// never reach the JSON.
Json E::to_json() const {
  Json j = Json::object();
  j["code"] = code();
  for (const auto& f : fields_) j[f.json_key] = f.json;
  return j;
}

}  // namespace qv::capture

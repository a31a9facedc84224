/*
 * Turns session records into the snapshots and replies sent out. lease_of copies the fields a
 * lease needs, the to_json overloads write leases and release outcomes under camelCase keys, and
 * session_view_reply builds a reply that keeps the PNG outside the JSON text.
 */
#include "capture/session/capture_session.h"

namespace qv::capture {

bool CleanupPlan::needs(CleanupStep step) const {
  switch (step) {
    case CleanupStep::ClearOverlayBytes: return clear_overlay_bytes;
    case CleanupStep::RemovePayload: return payload_operation_id.has_value();
    case CleanupStep::StopCaptureWorker: return stop_capture_worker;
    case CleanupStep::RestoreFocus: return restore_focus;
  }
  // Reached only for a step value outside the four named cases.
  return false;
}

CaptureLease lease_of(const CaptureSession& s) {
  return {s.active_window_label, s.request_id, s.session_id, s.phase, s.action};
}

Json to_json(const CaptureLease& lease) {
  Json j = Json::object();
  j["requestId"] = lease.request_id.str();
  j["sessionId"] = lease.session_id.str();
  j["action"] = to_json(lease.action);
  j["phase"] = to_json(lease.phase);
  // A missing window label is written as JSON null, not as an absent key.
  j["activeWindowLabel"] = lease.active_window_label ? Json(*lease.active_window_label) : Json(nullptr);
  return j;
}

Json to_json(const ReleaseOutcome& outcome) {
  Json j = Json::object();
  if (outcome.is_released()) {
    j["status"] = "released";
  } else {
    j["status"] = "pendingIndeterminate";
    j["lease"] = to_json(*outcome.pending_lease);
  }
  return j;
}

namespace {

// Indent -1 gives compact output, and error_handler_t::replace substitutes invalid UTF-8 instead
// of letting dump throw.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

shell::SplitJson session_view_reply(QuickMarkupSessionView view) {
  shell::SplitJson reply;
  // This piece ends right after "png": and the next one starts with a comma, so the text is valid
  // JSON only once the byte array pushed into arrays sits between them.
  reply.pieces.push_back(R"({"sessionId":)" + dump(view.session_id.str()) + R"(,"png":)");
  reply.arrays.push_back(std::move(view.png));
  std::string rest = R"(,"sourceBounds":)" + dump(to_json(view.source_bounds));
  rest.append(R"(,"crop":)").append(view.crop ? dump(to_json(*view.crop)) : "null");
  rest.append(R"(,"activeWindowLabel":)")
      .append(view.active_window_label ? dump(Json(*view.active_window_label)) : "null");
  rest.push_back('}');
  reply.pieces.push_back(std::move(rest));
  return reply;
}

}  // namespace qv::capture

#include "capture/session/capture_session.h"

namespace qv::capture {

bool CleanupPlan::needs(CleanupStep step) const {
  switch (step) {
    case CleanupStep::ClearOverlayBytes: return clear_overlay_bytes;
    case CleanupStep::RemovePayload: return payload_operation_id.has_value();
    case CleanupStep::StopCaptureWorker: return stop_capture_worker;
    case CleanupStep::RestoreFocus: return restore_focus;
  }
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

Json to_json(const QuickMarkupSessionView& view) {
  Json j = Json::object();
  j["sessionId"] = view.session_id.str();
  Json png = Json::array();
  for (uint8_t b : view.png) png.push_back(b);
  j["png"] = std::move(png);
  j["sourceBounds"] = to_json(view.source_bounds);
  j["crop"] = view.crop ? to_json(*view.crop) : Json(nullptr);
  j["activeWindowLabel"] = view.active_window_label ? Json(*view.active_window_label) : Json(nullptr);
  return j;
}

}  // namespace qv::capture

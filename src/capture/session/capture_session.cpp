#include "capture/session/capture_session.h"

#include <array>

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

namespace {

void append_byte_array(std::string& out, const std::vector<uint8_t>& bytes) {
  static const auto digits = [] {
    std::array<std::string, 256> t;
    for (int i = 0; i < 256; ++i) t[i] = std::to_string(i);
    return t;
  }();
  out.push_back('[');
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(',');
    out.append(digits[bytes[i]]);
  }
  out.push_back(']');
}

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string session_view_json(const QuickMarkupSessionView& view) {
  std::string out;
  out.reserve(view.png.size() * 4 + 256);
  out.append(R"({"sessionId":)").append(dump(view.session_id.str()));
  out.append(R"(,"png":)");
  append_byte_array(out, view.png);
  out.append(R"(,"sourceBounds":)").append(dump(to_json(view.source_bounds)));
  out.append(R"(,"crop":)").append(view.crop ? dump(to_json(*view.crop)) : "null");
  out.append(R"(,"activeWindowLabel":)")
      .append(view.active_window_label ? dump(Json(*view.active_window_label)) : "null");
  out.push_back('}');
  return out;
}

}  // namespace qv::capture

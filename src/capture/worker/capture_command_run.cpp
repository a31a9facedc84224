/*
 * Builds the failure texts that the capture runners return for a busy family and for a timeout.
 */
#include "capture/worker/capture_command_run.h"

namespace qv::capture::detail {

std::string busy_text(std::string_view label, const CaptureWorkerId& holder) {
  return std::string(label) + " is already in progress (" + holder.str() + ")";
}

std::string timed_out_text(std::string_view label, std::chrono::seconds wait) {
  return std::string(label) + " timed out after " + std::to_string(wait.count()) + " seconds";
}

// Appends the pending worker's id to the plain timeout text.
std::string timed_out_pending_text(std::string_view label, std::chrono::seconds wait, const CaptureWorkerId& id) {
  return timed_out_text(label, wait) + "; worker termination is pending (" + id.str() + ")";
}

}  // namespace qv::capture::detail

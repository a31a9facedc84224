/*
 * Picks the clean-up context for an app: the one the app manages if present, otherwise a single
 * process-wide instance that all such callers share.
 */
#include "capture/cleanup/cleanup_context.h"

namespace qv::capture {

namespace {
std::shared_ptr<CaptureCleanupContext> process_context() {
  // A function-local static, created once on first call and shared by every later call.
  static auto ctx = std::make_shared<CaptureCleanupContext>();
  return ctx;
}
}  // namespace

std::shared_ptr<CaptureCleanupContext> cleanup_context(const shell::App& app) {
  if (auto ctx = app.state<CaptureCleanupContext>()) return ctx;
  return process_context();
}

CaptureCleanupContext& process_cleanup_context() { return *process_context(); }

void trace(const CaptureCleanupContext& ctx, std::string_view event, const std::string& detail) {
  // A trace that cannot be written is ignored.
  if (ctx.trace) ctx.trace(event, detail);
}

}  // namespace qv::capture

#include "capture/cleanup/cleanup_context.h"

namespace qv::capture {

std::shared_ptr<CaptureCleanupContext> cleanup_context(const shell::App& app) {
  if (auto ctx = app.state<CaptureCleanupContext>()) return ctx;
  static auto fallback = std::make_shared<CaptureCleanupContext>();
  return fallback;
}

void trace(const CaptureCleanupContext& ctx, std::string_view event, const std::string& detail) {
  // A trace that cannot be written is ignored.
  if (ctx.trace) ctx.trace(event, detail);
}

}  // namespace qv::capture

/*
 * Validates a markup capture's promoted overlay and its frozen image, then records the
 * quick-markup source on the session. install_quick_markup_source checks identity, action,
 * reservation and phase, then the image, bounds and crop. After that it copies the chosen labels
 * and the image into the session and moves the session to Annotating. session_view_of reshapes a
 * source into the page's session view.
 */
#include "capture/session/quick_markup_source.h"

namespace qv::capture {

using E = CaptureCoordinatorError;

// With bounds 100x50, a crop at x 90 with width 10 fits because 10 <= 100 - 90, while width 11
// fails. Zero-sized crops are rejected outright.
bool crop_fits(const PixelRect& c, const SourceBounds& b) {
  // Differences, never sums: nothing here can wrap around.
  return c.width != 0 && c.height != 0 && c.x <= b.width && c.y <= b.height && c.width <= b.width - c.x &&
         c.height <= b.height - c.y;
}

CaptureResult<QuickMarkupState> install_quick_markup_source(CoordinatorState& state,
                                                            const CaptureContinuation& cont,
                                                            QuickMarkupInstall install) {
  auto& s = state.session;
  // No session at all is reported as a stale request for the continuation's request id.
  if (!s) return Err{E::stale_request(cont.request_id)};
  if (cont.action != CaptureAction::Markup) return Err{E::invalid_action(cont.action)};
  if (s->request_id != cont.request_id) return Err{E::stale_request(cont.request_id)};
  if (s->session_id != cont.session_id) return Err{E::stale_session(cont.session_id)};
  if (s->action != CaptureAction::Markup) return Err{E::invalid_action(s->action)};
  if (s->reservation) return Err{E::conflicting_terminal()};
  // Only Capturing or Selecting may move to Annotating. Any other phase is reported as that
  // invalid transition.
  if (s->phase != CapturePhase::Capturing && s->phase != CapturePhase::Selecting)
    return Err{E::invalid_transition(s->phase, CapturePhase::Annotating)};
  if (install.png.empty()) return Err{E::empty_source_png()};
  const auto& bounds = install.source_bounds;
  if (bounds.width == 0 || bounds.height == 0) return Err{E::invalid_source_bounds(bounds.width, bounds.height)};
  if (install.crop && !crop_fits(*install.crop, bounds)) return Err{E::invalid_crop(*install.crop, bounds)};

  QuickMarkupState source;
  // Supplied labels take precedence. Without them, the session's previous focus and its active
  // window label are kept.
  source.focus_target = install.lease_window_label ? install.lease_window_label : s->previous_focus;
  source.window_label = install.window_label ? install.window_label : s->active_window_label;
  source.session_id = s->session_id;
  source.request_id = s->request_id;
  source.source_bounds = bounds;
  source.crop = install.crop;
  source.source_png = std::move(install.png);
  // The session's active window becomes the source's window, so a promoted overlay label replaces
  // the old one.
  s->active_window_label = source.window_label;
  s->phase = CapturePhase::Annotating;
  // The session stores a copy of the source, and the same source is also returned to the caller.
  s->quick_markup = source;
  return source;
}

QuickMarkupSessionView session_view_of(QuickMarkupState source) {
  return {source.session_id, std::move(source.source_png), source.source_bounds, source.crop,
          std::move(source.window_label)};
}

}  // namespace qv::capture

/*
 * Turns one markup capture's overlay into the window that hosts quick markup.
 * promote_overlay_to_quick_markup checks the caller and the overlay registries while holding the
 * coordinator, store and label locks, then decodes the overlay's PNG data URL with
 * decode_overlay_png_data_url and installs it into the session. In the same locked block it
 * empties the store and keeps only the promoted label. After the locks are released it cancels the
 * rest of the overlay start-up and runs focus_promoted_overlay on the main thread, which closes
 * the other overlays and shows and focuses the promoted one. If that step fails, the session that
 * was already committed is cancelled.
 */
#include "overlay/quick_markup_promotion.h"

#include <algorithm>

#include "capture/cleanup/cancel_and_acknowledge.h"
#include "capture/session/quick_markup_source.h"
#include "image/base64.h"
#include "image/png.h"
#include "overlay/focus_fixup.h"
#include "overlay/main_thread.h"
#include "overlay/overlay_context.h"
#include "overlay/overlay_registries.h"
#include "platform/overlay_focus.h"

namespace qv::overlay {
namespace {

// The data URL must begin with exactly these bytes, so "data:image/jpeg;base64,…" or a cut-off
// "data:image/png" is refused before any decoding.
constexpr std::string_view kPngPrefix = "data:image/png;base64,";

using capture::CaptureAction;

// An entry counts for a capture only when both ids match and the action is Markup, so a region
// capture's entries never qualify.
bool owned_by(const OverlayEntry& entry, const Uuid& request_id, const Uuid& session_id) {
  const auto& c = entry.continuation;
  return c.request_id == request_id && c.session_id == session_id && c.action == CaptureAction::Markup;
}

// The store and the label list name exactly the overlays of this capture.
bool registries_hold_only(const OverlayStore& store, const OverlayLabels& labels, const Uuid& request_id,
                          const Uuid& session_id) {
  // Equal sizes plus membership in both directions make the two sets identical; a label listed
  // twice leaves some store key unlisted, so that is refused as well.
  if (store.size() != labels.size()) return false;
  for (const auto& label : labels) {
    auto it = store.find(label);
    if (it == store.end() || !owned_by(it->second, request_id, session_id)) return false;
  }
  for (const auto& [label, entry] : store)
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) return false;
  return true;
}

}  // namespace

Result<DecodedOverlayPng> decode_overlay_png_data_url(std::string_view data_url) {
  if (data_url.size() < kPngPrefix.size() || !data_url.starts_with(kPngPrefix))
    return Err{std::string("Overlay screenshot is not a PNG data URL")};
  auto bytes = image::base64_decode(data_url.substr(kPngPrefix.size()));
  if (!bytes) return Err{std::string("Overlay PNG base64 decode failed: invalid padded standard Base64")};
  auto decoded = image::decode_png(*bytes);
  if (!decoded.ok()) return Err{"Overlay PNG decode failed: " + decoded.error()};
  DecodedOverlayPng out;
  out.width = decoded->width;
  out.height = decoded->height;
  // The original PNG bytes are kept rather than the pixels; decoding only proves the bytes are a
  // PNG and supplies its width and height.
  out.png = std::move(*bytes);
  return out;
}

// Steps stop at the first failure. A missing promoted window fails before anything is closed.
// Labels equal to the promoted one, or whose window is already gone, are skipped.
Status focus_promoted_overlay(shell::App& app, const std::string& label, const std::vector<std::string>& others) {
  auto window = app.get_window(label);
  if (!window) return Err{"Promoted overlay window " + label + " no longer exists"};
  remove_overlay_ready_listener(app);
  for (const auto& other : others) {
    if (other == label || !app.get_window(other)) continue;
    if (auto closed = try_close_window_by_label(app, other); !closed.ok()) return closed;
  }
  if (auto shown = window->show(); !shown.ok()) return shown;
  if (auto focused = window->set_focus(); !focused.ok()) return focused;
  // The keyboard grab of the start-up may have been another overlay's and
  // went with it: take it here, so keys reach the editor without a click.
  if (auto focus = platform::overlay_focus_service()) {
    if (auto handle = window->native_handle()) {
      if (auto s = focus->set_foreground(*handle); !s.ok())
        overlay_diagnostic("[win32_focus] SetForegroundWindow failed: " + s.error());
    }
  }
  return {};
}

Result<capture::QuickMarkupSessionView> promote_overlay_to_quick_markup(const shell::AppPtr& app,
                                                                       capture::CaptureCoordinator& coordinator,
                                                                       const std::string& caller,
                                                                       const Uuid& session_id,
                                                                       const std::string& window_label,
                                                                       const capture::PixelRect& crop) {
  // Both values are carried out of the locked block so the main-thread work runs without holding
  // any lock.
  std::optional<capture::QuickMarkupState> installed;
  std::vector<std::string> others;
  {
    // Locks are taken in the order coordinator, store, labels, and every check plus the commit
    // happen under them. A concurrent promotion or close therefore sees the registries either
    // wholly before or wholly after this block.
    auto locked = coordinator.lock();
    if (!locked.ok()) return Err{locked.error().text()};
    auto store = lock_overlay_registry();
    auto labels = lock_overlay_labels();
    if (caller != window_label) return Err{std::string("Only the exact overlay window can promote its capture")};
    auto it = store->find(window_label);
    if (it == store->end()) return Err{std::string("Overlay screenshot data is unavailable")};
    // Copied because the store is cleared below while this continuation is still needed.
    const auto continuation = it->second.continuation;
    // Only the session id is compared here; registries_hold_only then checks the request id
    // against every entry.
    if (continuation.action != CaptureAction::Markup || continuation.session_id != session_id)
      return Err{std::string("Overlay continuation does not own this Quick Markup session")};
    if (!registries_hold_only(*store, *labels, continuation.request_id, session_id))
      return Err{std::string("Overlay registry contains data outside the promoted capture")};
    auto decoded = decode_overlay_png_data_url(it->second.image_data_url);
    if (!decoded.ok()) return Err{std::move(decoded).error()};
    capture::QuickMarkupInstall install;
    install.png = std::move(decoded->png);
    install.source_bounds = {decoded->width, decoded->height};
    install.crop = crop;
    install.window_label = window_label;
    // Can refuse, for example an invalid crop or a session in the wrong phase. At that point the
    // registries are still untouched.
    auto source = capture::install_quick_markup_source(**locked, continuation, std::move(install));
    if (!source.ok()) return Err{source.error().text()};
    installed = std::move(source).value();

    for (const auto& label : *labels)
      if (label != window_label) others.push_back(label);
    // Emptying the store makes a repeat promotion, or a racing one, fail with "data is
    // unavailable".
    store->clear();
    std::erase_if(*labels, [&](const std::string& l) { return l != window_label; });
    if (labels->empty()) labels->push_back(window_label);
  }

  // Read before installed is moved into the view.
  const Uuid request_id = installed->request_id;
  auto view = capture::session_view_of(std::move(*installed));
  // Whatever of this capture's start-up still runs stops at its next check.
  cancel_overlay_startup();
  auto focused = run_on_main_thread_and_wait(
      *app, std::function<Status()>([&] { return focus_promoted_overlay(*app, window_label, others); }));
  if (focused.ok()) return view;

  std::string text = "Quick Markup promotion committed but window cleanup failed: " + focused.error();
  // The session is cancelled by request id. When that also fails, both messages are joined with ";
  // cleanup failed: ".
  auto cancelled = capture::cancel_capture_session(app, coordinator, request_id);
  if (!cancelled.ok()) text += "; cleanup failed: " + cancelled.error().text();
  return Err{std::move(text)};
}

}  // namespace qv::overlay

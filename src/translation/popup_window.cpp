/*
 * Opens and closes the translation popup. show_translation_popup destroys any existing popup and
 * copies the remembered position and size under the state's lock. It queries the screen with the
 * lock released, places the popup, then locks again to record the placement and clear both settled
 * flags. Last it creates a borderless, always-on-top window that is not focused when it opens. A
 * poisoned lock or a failed monitor listing ends the show with an error.
 */
#include "translation/popup_window.h"

#include "screenshot/monitors.h"

namespace qv::translation {
namespace {

Result<PopupScreen> read_screen(platform::ScreenService& screen, bool region) {
  PopupScreen out;
  auto monitors = screenshot::list_monitors_with_dpi(screen);
  if (!monitors.ok()) return Err{monitors.error()};
  out.monitors = std::move(monitors).value();
  if (out.monitors.empty()) return out;
  // A failed or empty primary lookup just leaves primary_scale unset.
  if (auto primary = screenshot::primary_monitor(screen); primary.ok() && *primary) out.primary_scale = (*primary)->scale_factor;
  // The cursor's monitor matters only for centring, which happens only without a region; a failed
  // lookup leaves it unset.
  if (!region)
    if (auto under = screenshot::monitor_under_cursor(screen); under.ok()) out.cursor_monitor = under->id;
  return out;
}

}  // namespace

Status show_translation_popup(shell::App& app, app::TranslationPopupState& state, platform::ScreenService& screen,
                              const PopupRegion& region) {
  if (auto old = app.get_window(app::kTranslationPopupLabel)) (void)old->destroy();

  PopupMemory memory;
  {
    auto guard = state.mutex.lock();
    if (guard.was_poisoned()) return Err_text(kPoisonedLock);
    memory = {state.position, state.size};
  }
  auto monitors = read_screen(screen, region.present());
  if (!monitors.ok()) return Err{monitors.error()};
  PopupGeometry geometry = place_popup(region, memory, *monitors);
  {
    auto guard = state.mutex.lock();
    if (guard.was_poisoned()) return Err_text(kPoisonedLock);
    state.placed_position = geometry.position;
    state.placed_size = geometry.size;
    state.position_settled = false;
    state.size_settled = false;
  }

  // Without a compositor a transparent margin shows black: the page then
  // fills the window with its panel instead.
  bool transparent = app.transparency_available();
  shell::WindowOptions o;
  o.label = app::kTranslationPopupLabel;
  o.url = transparent ? "translation-popup.html" : "translation-popup.html?opaque=1";
  o.title = "";
  o.size = geometry.size;
  o.min_size = app::kPopupMinSize;
  o.max_size = app::kPopupMaxSize;
  o.position = geometry.position;
  o.resizable = true;
  o.visible = true;
  o.transparent = transparent;
  o.decorations = false;
  o.shadow = false;
  o.always_on_top = true;
  // Not focused on opening, yet focusable, so the popup can receive the focus later.
  o.focus = false;
  o.focusable = true;
  o.skip_taskbar = true;
  o.sticky = true;
  auto window = app.create_window(o);
  if (!window.ok()) return Err{std::move(window).error()};
  return {};
}

void close_translation_popup(shell::App& app) {
  if (auto popup = app.get_window(app::kTranslationPopupLabel)) (void)popup->close();
}

}  // namespace qv::translation

/*
 * Dispatches tray menu choices and icon clicks to the window labelled as the main window. Quit
 * writes a support trace and exits. Show, about, preferences and update checks reveal the window,
 * then emit their event. Capture items and the upload entry only emit to the page without bringing
 * the window forward. Capture ids are looked up in a table holding the same ten ids the menu
 * builder uses.
 */
#include "tray/tray_events.h"

#include <cstdio>

#include "app/identity.h"
#include "app/main_window.h"
#include "app/run_events.h"
#include "app/support_trace.h"

namespace qv::tray {
namespace {

struct ItemEvent {
  std::string_view id;
  std::string_view event;
};

// Item id to event name. The lookup scans linearly, and the first matching id wins.
constexpr ItemEvent kCaptureEvents[] = {
    {"capture_screen", "tray-capture-screen"},       {"capture_region", "tray-capture-region"},
    {"capture_markup", "tray-capture-markup"},       {"capture_window", "tray-capture-window"},
    {"capture_ocr", "tray-capture-ocr"},             {"capture_translate", "tray-capture-translate"},
    {"capture_quick", "tray-capture-quick"},         {"capture_beautify", "tray-capture-beautify"},
    {"capture_gif", "tray-capture-gif"},             {"capture_scroll", "tray-capture-scroll"},
};

// Shows, unminimizes and focuses "main", then emits the event (if any); each
// step's failure is ignored. Nothing happens without a main window.
void reveal_and_emit(shell::App& app, const char* event) {
  auto main = app.get_window(app::kMainWindowLabel);
  if (!main) return;
  (void)main->show();
  (void)main->unminimize();
  (void)main->set_focus();
  if (event) main->emit(event, nullptr);
}

// Unlike reveal_and_emit, this leaves the window hidden or minimized as it is. Nothing is sent
// when no main window exists.
void emit_to_main(shell::App& app, const std::string& event) {
  if (auto main = app.get_window(app::kMainWindowLabel)) main->emit(event, nullptr);
}

}  // namespace

std::optional<std::string> tray_item_event_name(const std::string& item_id) {
  for (const auto& e : kCaptureEvents) {
    if (e.id == item_id) return std::string(e.event);
  }
  return std::nullopt;
}

void on_tray_menu_event(shell::App& app, const std::string& id) {
  // The trace is written before exit_app so the quit shows up in support traces; a failed trace
  // does not stop the exit.
  if (id == "quit") {
    (void)app::append_support_trace_event("tray.quit_received", std::string());
    app::exit_app(app, 0);
    return;
  }
  if (id == "show") return reveal_and_emit(app, nullptr);
  if (auto event = tray_item_event_name(id)) {
    // Quick capture is also announced on stdout. The flush makes the line appear at once even when
    // stdout is buffered.
    if (id == "capture_quick") {
      std::fputs("Tray: Quick Capture\n", stdout);
      std::fflush(stdout);
    }
    return emit_to_main(app, *event);
  }
  if (id == "about") return reveal_and_emit(app, "tray-about");
  if (id == "preferences") return reveal_and_emit(app, "tray-preferences");
  if (id == "check_updates") return reveal_and_emit(app, "tray-check-updates");
  // Ids matching none of the cases above fall through and do nothing.
  if (id == "upload_last_screenshot") return emit_to_main(app, "tray-upload-last");
}

void on_tray_icon_event(shell::App& app, const platform::TrayClick& click) {
  using platform::TrayClick;
  // Only a plain click with the left button, on release, reveals the window; other kinds, other
  // buttons and presses are ignored.
  if (click.kind == TrayClick::Kind::Click && click.button == TrayClick::Button::Left &&
      click.state == TrayClick::State::Released)
    reveal_and_emit(app, nullptr);
}

}  // namespace qv::tray

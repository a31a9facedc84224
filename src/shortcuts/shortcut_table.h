#pragma once
// The ten capture shortcuts the main page configures: their order, labels and
// events, and the accelerator map it sends.

#include <array>
#include <string>
#include <string_view>

#include "base/result.h"
#include "command/json_read.h"

namespace qv::shortcuts {

struct ShortcutRow {
  std::string_view field;  // key of the page's map
  std::string_view label;  // names the row in update_shortcuts' reply
  std::string_view event;  // emitted on a press
};

inline constexpr std::array<ShortcutRow, 10> kShortcutRows = {{
    {"captureScreen", "Capture", "hotkey-capture"},
    {"captureRegion", "Capture Region", "hotkey-capture-region"},
    {"captureWindow", "Capture Window", "hotkey-capture-window"},
    {"captureOcr", "Capture OCR", "hotkey-capture-ocr"},
    {"captureQuick", "Quick Capture", "hotkey-capture-quick"},
    {"captureBeautify", "Capture Beautify", "hotkey-capture-beautify"},
    {"captureGif", "GIF Recording", "hotkey-capture-gif"},
    {"captureScroll", "Scrolling Screenshot", "hotkey-capture-scroll"},
    {"captureTranslate", "Capture Translate", "hotkey-capture-translate"},
    {"captureMarkup", "Markup", "hotkey-capture-markup"},
}};

// One accelerator text per row, in row order; the empty text means none.
struct HotkeyConfig {
  std::array<std::string, kShortcutRows.size()> accelerators;
};

}  // namespace qv::shortcuts

namespace qv::command {
// The page's map: "capture" is a second name of "captureScreen" (holding both
// is a duplicate), "captureScroll" and "captureMarkup" may be absent or null,
// other keys are ignored.
template <>
struct JsonReader<shortcuts::HotkeyConfig> {
  static Result<shortcuts::HotkeyConfig> read(const Json& v);
};
}  // namespace qv::command

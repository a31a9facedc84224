/*
 * Reads the page's map into one accelerator per row, in kShortcutRows order. Row 0 also accepts
 * the key capture, and having both names fails as a duplicate. captureScroll and captureMarkup
 * stay empty when they are absent or null. Any other row that is missing or not a string fails the
 * whole read, and unknown keys are ignored.
 */
#include "shortcuts/shortcut_table.h"

namespace qv::command {

Result<shortcuts::HotkeyConfig> JsonReader<shortcuts::HotkeyConfig>::read(const Json& v) {
  if (!v.is_object()) return Err{invalid_type(v, "struct HotkeyConfig")};
  if (v.contains("capture") && v.contains("captureScreen")) return Err{duplicate_field("captureScreen")};
  shortcuts::HotkeyConfig config;
  for (size_t i = 0; i < shortcuts::kShortcutRows.size(); ++i) {
    const std::string field(shortcuts::kShortcutRows[i].field);
    const bool optional = field == "captureScroll" || field == "captureMarkup";
    auto it = v.find(field);
    if (i == 0 && it == v.end()) it = v.find("capture");
    if (it == v.end() || (optional && it->is_null())) {
      if (optional) continue;
      return Err{missing_field(field)};
    }
    auto text = read_json<std::string>(*it);
    if (!text.ok()) return Err{text.error()};
    config.accelerators[i] = std::move(*text);
  }
  return config;
}

}  // namespace qv::command

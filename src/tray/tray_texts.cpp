/*
 * Looks up tray strings in kTrayTexts by key and by the language's column, with the English first
 * column as the fallback.
 */
#include "tray/tray_texts.h"

namespace qv::tray {

std::string normalize_tray_language(std::string_view code) {
  // Any code that is not two bytes long is rejected before the list is scanned.
  if (code.size() != 2) return "en";
  for (auto lang : kTrayLanguages) {
    if (lang == code) return std::string(lang);
  }
  return "en";
}

std::string tray_text(std::string_view key, std::string_view language) {
  for (const auto& row : kTrayTexts) {
    if (row.key != key) continue;
    for (size_t i = 0; i < kTrayLanguageCount; ++i) {
      if (kTrayLanguages[i] == language) return std::string(row.texts[i]);
    }
    // A known key in an unlisted language gets column 0, the English text.
    return std::string(row.texts[0]);
  }
  return std::string(key);
}

}  // namespace qv::tray

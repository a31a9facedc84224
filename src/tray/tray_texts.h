#pragma once
// The tray menu's texts in the 19 languages of the pages.

#include <array>
#include <string>
#include <string_view>

namespace qv::tray {

inline constexpr size_t kTrayLanguageCount = 19;
inline constexpr size_t kTrayTextKeyCount = 16;

struct TrayTextRow {
  std::string_view key;
  std::array<std::string_view, kTrayLanguageCount> texts;  // in kTrayLanguages order
};

// "en" first, then the other 18 codes in the order normalisation tries them.
extern const std::array<std::string_view, kTrayLanguageCount> kTrayLanguages;
extern const std::array<TrayTextRow, kTrayTextKeyCount> kTrayTexts;

// One of the 19 codes: an exact two-byte match, else "en" (no case folding,
// no prefixes: "EN", "zh-CN" and "" give "en").
std::string normalize_tray_language(std::string_view code);

// The key's text in that language; English for any language outside the
// list; the key itself when it is none of the 16.
std::string tray_text(std::string_view key, std::string_view language);

}  // namespace qv::tray

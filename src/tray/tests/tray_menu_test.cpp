// The menu model: entry order, texts per language, accelerator labels.
#include "tray/tray_menu.h"

#include <gtest/gtest.h>

#include "tray/tray_texts.h"

namespace qv::tray {
namespace {

// Renders separators as "---" and items as id=label, so a whole menu compares as one list.
std::vector<std::string> labels(const std::vector<platform::TrayMenuItem>& menu) {
  std::vector<std::string> out;
  for (const auto& e : menu) out.push_back(e.separator ? "---" : e.id + "=" + e.label);
  return out;
}

TEST(TrayMenu, EnglishDefaultsInMenuOrder) {
  // Labels join text and accelerator with two spaces; capture_scroll and upload_last_screenshot
  // have no default accelerator.
  EXPECT_EQ(labels(build_tray_menu("en", std::nullopt)),
            (std::vector<std::string>{
                "capture_screen=Capture Screen  Ctrl+Alt+1", "capture_region=Capture Region  Ctrl+Alt+2",
                "capture_markup=Quick Markup  Ctrl+Alt+9", "capture_window=Capture Window  Ctrl+Alt+3",
                "capture_ocr=OCR Capture  Ctrl+Alt+4", "capture_translate=Translate Screen  Ctrl+Alt+7",
                "capture_quick=Quick Capture  Ctrl+Alt+5", "capture_beautify=Capture & Beautify  Ctrl+Alt+6",
                "capture_gif=Record GIF  Ctrl+Shift+G", "capture_scroll=Scrolling Screenshot",
                "upload_last_screenshot=Upload Last Screenshot", "---", "show=Open Quorvane",
                "preferences=Preferences\u2026", "---", "about=About Quorvane", "check_updates=Check for Updates\u2026",
                "---", "quit=Quit Quorvane"}));
  // An empty map is the same as none.
  EXPECT_EQ(labels(build_tray_menu("en", TrayShortcutMap{})), labels(build_tray_menu("en", std::nullopt)));
}

TEST(TrayMenu, LanguagesAreNormalisedExactly) {
  struct Case {
    const char* code;
    const char* normalised;
  } cases[] = {{"uk", "uk"}, {"de", "de"}, {"EN", "en"}, {"zh-CN", "en"}, {"", "en"}, {"Vi", "en"}, {"xx", "en"}};
  // "EN" is folded to "en", while "zh-CN", "Vi", "xx" and the empty code all fall back to English.
  for (const auto& c : cases) EXPECT_EQ(normalize_tray_language(c.code), c.normalised) << c.code;

  auto de = build_tray_menu("de", std::nullopt);
  // Indices follow the English order: 12 is show, 18 is quit and 5 is capture_translate.
  EXPECT_EQ(de[12].label, "Quorvane öffnen");
  EXPECT_EQ(de[18].label, "Quorvane beenden");
  auto uk = build_tray_menu("uk", std::nullopt);
  EXPECT_EQ(uk[0].label, "Знімок екрану  Ctrl+Alt+1");
  auto ja = build_tray_menu("ja", std::nullopt);
  EXPECT_EQ(ja[5].label, "キャプチャ＆翻訳  Ctrl+Alt+7");
  // An unknown key returns the key itself, and an unknown language returns the English text.
  EXPECT_EQ(tray_text("no_such_key", "de"), "no_such_key");
  EXPECT_EQ(tray_text("quit", "zz"), "Quit Quorvane");
  // Every key has a text in every language.
  for (const auto& row : kTrayTexts)
    for (auto text : row.texts) EXPECT_FALSE(text.empty()) << row.key;
}

TEST(TrayMenu, StoredAcceleratorsReplaceDefaultsKeyByKey) {
  // The aliases CommandOrControl, Cmd, CmdOrCtrl and Command all come out as Ctrl in the labels
  // below.
  TrayShortcutMap map{{"capture", "CommandOrControl+Option+1"},
                      {"capture_region", ""},
                      {"capture_gif", "Cmd+Shift+G"},
                      {"capture_window", "CmdOrCtrl+Alt+3"},
                      {"capture_ocr", "Command+Super+O"},
                      {"capture_scroll", "Alt+S"},
                      {"capture_screen", "Ctrl+9"}};
  auto menu = build_tray_menu("en", map);
  EXPECT_EQ(menu[0].label, "Capture Screen  Ctrl+Option+1");
  EXPECT_EQ(menu[1].label, "Capture Region");  // stored empty: no label despite a default
  EXPECT_EQ(menu[2].label, "Quick Markup  Ctrl+Alt+9");
  // CmdOrCtrl+Alt+3 becomes Ctrl+Alt+3, the same text as the default.
  EXPECT_EQ(menu[3].label, "Capture Window  Ctrl+Alt+3");
  EXPECT_EQ(menu[4].label, "OCR Capture  Ctrl+Super+O");
  // Cmd+Shift+G replaces the default with the same text, Ctrl+Shift+G.
  EXPECT_EQ(menu[8].label, "Record GIF  Ctrl+Shift+G");
  // capture_scroll has no default, but a stored accelerator still shows.
  EXPECT_EQ(menu[9].label, "Scrolling Screenshot  Alt+S");
  // capture_screen is not a shortcut key: the first item keeps its own.
  EXPECT_EQ(accelerator_text("capture", TrayShortcutMap{{"capture_screen", "X"}}), "Ctrl+Alt+1");
  // A key with neither a stored nor a default accelerator gives an empty text.
  EXPECT_EQ(accelerator_text("unknown", std::nullopt), "");
}

}  // namespace
}  // namespace qv::tray

#pragma once
// The translation popup window: built anew at every show (the old one is
// destroyed first, so its label is free at once), placed from what the user
// did with the last one, never taking the focus when it opens.

#include "app/state/translation_popup_state.h"
#include "base/result.h"
#include "platform/screen.h"
#include "shell/app.h"
#include "translation/popup_placement.h"

namespace qv::translation {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

Status show_translation_popup(shell::App& app, app::TranslationPopupState& state, platform::ScreenService& screen,
                              const PopupRegion& region);

// Asks an open popup to close; nothing to do is no failure.
void close_translation_popup(shell::App& app);

}  // namespace qv::translation

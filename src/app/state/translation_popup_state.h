#pragma once
// Where the user last put the translation popup and how they last sized it,
// in logical pixels, so the next one opens there. Written by the
// window-event handler; the geometry the popup was opened with is kept too,
// so the events of that placement are not taken for the user's.

#include <optional>

#include "base/poisonable_mutex.h"
#include "shell/geometry.h"

namespace qv::app {

inline constexpr const char* kTranslationPopupLabel = "translation-popup";
// The popup window's own limits of its inner size.
inline constexpr shell::LogicalSize kPopupMinSize{420, 250};
inline constexpr shell::LogicalSize kPopupMaxSize{800, 900};

struct TranslationPopupState {
  PoisonableMutex mutex;
  std::optional<shell::LogicalPosition> position;
  std::optional<shell::LogicalSize> size;
  std::optional<shell::LogicalPosition> placed_position;
  std::optional<shell::LogicalSize> placed_size;
  // Whether the window has reported that placement yet; what it reports
  // before (the toolkit's first guesses) is not the user's either.
  bool position_settled = false;
  bool size_settled = false;
};

}  // namespace qv::app

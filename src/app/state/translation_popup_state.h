#pragma once
// Where the translation popup was last placed, in logical pixels, so it opens
// there again. Written by the window-event handler.


#include "base/poisonable_mutex.h"
#include <optional>

#include "shell/geometry.h"

namespace qv::app {

struct TranslationPopupState {
  PoisonableMutex mutex;
  std::optional<shell::LogicalPosition> position;
  std::optional<shell::LogicalSize> size;
};

}  // namespace qv::app

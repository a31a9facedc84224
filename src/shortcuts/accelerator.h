#pragma once
// Accelerator texts as the pages send them ("CommandOrControl+Option+1"):
// modifier words and one key joined by "+".

#include <string_view>

#include "base/result.h"
#include "platform/shortcuts.h"

namespace qv::shortcuts {

// The shortcut an accelerator names. Case, spaces around "+", synonyms and
// modifier order do not matter; a text without a modifier, an unknown word or
// an unknown key is refused (the error text says which piece).
Result<platform::Shortcut> parse_accelerator(std::string_view text);

}  // namespace qv::shortcuts

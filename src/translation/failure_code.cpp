/*
 * Returns the trimmed text before the first colon, or the whole trimmed text when there is no
 * colon.
 */
#include "translation/failure_code.h"

#include "translation/white_space.h"

namespace qv::translation {

std::string failure_code(std::string_view text) {
  return std::string(trim_white_space(text.substr(0, text.find(':'))));
}

}  // namespace qv::translation

/*
 * Starts from the defaults and lets each of the two environment variables override its field only
 * when it is set and non-empty.
 */
#include "translation/translation_config.h"

#include <cstdlib>

namespace qv::translation {

TranslationConfig TranslationConfig::from_environment() {
  TranslationConfig c;
  if (const char* host = std::getenv("QUORVANE_TRANSLATE_HOST"); host && *host) c.web_host = host;
  if (const char* ca = std::getenv("QUORVANE_TRANSLATE_CA_FILE"); ca && *ca) c.ca_file = std::filesystem::path(ca);
  return c;
}

}  // namespace qv::translation

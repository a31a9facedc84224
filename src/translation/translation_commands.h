#pragma once
// The translation commands. Both network commands build their own client per
// call and answer from the client's network thread, so no runtime thread
// waits for a reply or a back-off.

#include <memory>

#include "shell/request.h"
#include "translation/translation_config.h"

namespace qv::translation {

// The process's services, set where the application is wired; an app may
// manage its own (tests do).
void set_translation_services(std::shared_ptr<TranslationContext> services);

void translate_text_arm(shell::Request& request);
void test_ai_connection_arm(shell::Request& request);
void detect_language_arm(shell::Request& request);

}  // namespace qv::translation

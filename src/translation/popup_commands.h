/*
 * Declares the command handlers that show and close the translation popup.
 */
#pragma once
#include "shell/request.h"

namespace qv::translation {

void show_translation_popup_arm(shell::Request& request);
void close_translation_popup_arm(shell::Request& request);

}  // namespace qv::translation

/*
 * Command handlers for the translation popup. The show handler reads the popup state and the
 * captured region from the arguments, gets the screen service and opens the popup. A failure from
 * the service or from the show is answered as a text error, otherwise the answer is null. The
 * close handler always answers null.
 */
#include "translation/popup_commands.h"

#include "command/command.h"
#include "screenshot/screen_access.h"
#include "translation/popup_window.h"

namespace qv::translation {

void show_translation_popup_arm(shell::Request& request) {
  command::Args args(request);
  QV_ARG(state, args.state<app::TranslationPopupState>("state"));
  QV_ARG(x, args.get<int32_t>("regionX"));
  QV_ARG(y, args.get<int32_t>("regionY"));
  QV_ARG(width, args.get<uint32_t>("regionWidth"));
  QV_ARG(height, args.get<uint32_t>("regionHeight"));
  // Read for its type only: the popup shows its loading state in any case.
  QV_ARG(loading, args.optional<bool>("loading"));
  (void)loading;
  auto screen = screenshot::screen_service(request.app.get());
  if (!screen.ok()) return command::answer_text_error(request, screen.error());
  auto shown = show_translation_popup(*request.app, *state, **screen, PopupRegion{x, y, width, height});
  if (!shown.ok()) return command::answer_text_error(request, shown.error());
  command::answer_null(request);
}

void close_translation_popup_arm(shell::Request& request) {
  close_translation_popup(*request.app);
  command::answer_null(request);
}

}  // namespace qv::translation

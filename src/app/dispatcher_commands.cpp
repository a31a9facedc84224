/*
 * Answers three commands directly: the Desktop folder path, the Pictures folder with
 * kPicturesSubfolder appended, and a fixed false for the Wayland question.
 */
#include "app/dispatcher_commands.h"

#include "command/command.h"
#include "platform/paths.h"

namespace qv::app {

void get_desktop_dir_arm(shell::Request& request) {
  auto dir = platform::user_dir(platform::UserDir::Desktop);
  if (!dir) return request.responder.reject(Json("Could not find Desktop directory"));
  request.responder.resolve_string(dir->string());
}

// The subfolder is only joined onto the path here; nothing is created on disk.
void get_pictures_dir_arm(shell::Request& request) {
  auto dir = platform::user_dir(platform::UserDir::Pictures);
  if (!dir) return request.responder.reject(Json("Could not find Pictures directory"));
  request.responder.resolve_string((*dir / kPicturesSubfolder).string());
}

// Resolves false every time, whatever session is running.
void is_wayland_session_arm(shell::Request& request) { request.responder.resolve(false); }

}  // namespace qv::app

// Behaviour of services whose subsystems have not landed yet: no clipboard
// helper and no recording worker ever exists, so every pass is done at once.
// Each subsystem deletes its lines here when it brings the real one.
#include "app/neighbours.h"
#include "app/state/recording_states.h"

#include <cstdio>
#include <cstdlib>

namespace qv::app {

void run_clipboard_helper_child(const std::vector<std::string>&) {
  std::fputs("quorvane: the clipboard-helper mode is not available in this build\n", stderr);
  std::exit(1);
}

bool reap_clipboard_helpers() { return true; }

bool stop_gif_recorder_for_cleanup(GifRecorderInner&) { return true; }
bool stop_scroll_capture_for_cleanup(ScrollCaptureInner&) { return true; }

}  // namespace qv::app

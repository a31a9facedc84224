// Behaviour of services whose modules have not landed yet: no recording
// worker ever exists, so every pass is done at once.
// A module deletes its lines here when it brings the real one.
#include "app/neighbours.h"
#include "app/state/recording_states.h"

namespace qv::app {

bool stop_gif_recorder_for_cleanup(GifRecorderInner&) { return true; }
bool stop_scroll_capture_for_cleanup(ScrollCaptureInner&) { return true; }

}  // namespace qv::app

#pragma once
// The GIF recorder's and the scrolling capture's shared states. The recording
// module owns their contents; the core creates them at start and stops both
// at exit.

#include <mutex>

namespace qv::app {

struct GifRecorderInner {
  std::mutex mutex;
};

struct ScrollCaptureInner {
  std::mutex mutex;
};

// Stop requests used by the capture clean-up and at exit: true when no worker
// of the recorder (the scrolling capture) is left.
bool stop_gif_recorder_for_cleanup(GifRecorderInner& recorder);
bool stop_scroll_capture_for_cleanup(ScrollCaptureInner& scroll);

}  // namespace qv::app

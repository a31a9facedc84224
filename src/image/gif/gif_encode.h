#pragma once
// Animated GIF89a encoding of recorded frames: every frame gets its own
// 256-colour palette (NeuQuant, sampling factor 10), sits at the top-left
// corner at its own size, is never disposed and shows for the same delay;
// the animation loops forever. The global colour table is a 2-entry black
// placeholder that no frame uses.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::image::gif {

struct GifInputFrame {
  const std::vector<uint8_t>* rgba = nullptr;  // width × height × 4 bytes
  uint32_t width = 0;
  uint32_t height = 0;
};

inline constexpr int kSampleFactor = 10;

// Hundredths of a second a frame shows: 100 / fps, at least 1 (fps 0 as 1).
uint16_t frame_delay_for(uint32_t fps);

// The GIF's bytes. A frame whose pixel count does not match its size throws
// std::runtime_error with the check's text; `threads` 0 picks one per core.
// The bytes do not depend on the thread count.
std::vector<uint8_t> encode_gif_bytes(const std::vector<GifInputFrame>& frames, uint32_t fps, unsigned threads = 0);

// "No frames captured" for no frames; "GIF encoding panic: {}" for anything
// thrown on the way.
Result<std::vector<uint8_t>> encode_gif(const std::vector<GifInputFrame>& frames, uint32_t fps, unsigned threads = 0);

}  // namespace qv::image::gif

/*
 * Wraps each recorded frame for the image library's GIF encoder by pointing at its pixels, so the
 * frames must outlive the call.
 */
#include "image/gif/gif_encode.h"
#include "recording/gif/gif_services.h"

namespace qv::recording {

Result<std::vector<uint8_t>> encode_gif_frames(const std::vector<GifFrame>& frames, uint32_t fps) {
  std::vector<image::gif::GifInputFrame> inputs;
  inputs.reserve(frames.size());
  for (const auto& f : frames) inputs.push_back({&f.pixels, f.width, f.height});
  return image::gif::encode_gif(inputs, fps);
}

}  // namespace qv::recording

/*
 * Builds an animated GIF from RGBA frames. The file head takes the first frame's size. Each frame
 * is quantised and LZW-compressed into its own byte part on a pool of threads, and the parts are
 * appended in frame order behind the head and closed with the trailer byte. Faults inside a frame
 * are thrown, and encode_gif turns anything thrown into an error text.
 */
#include "image/gif/gif_encode.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>

#include "image/gif/lzw.h"
#include "image/gif/neuquant.h"

namespace qv::image::gif {
namespace {

// Little-endian 16-bit field, the form of every GIF size and delay; bits above 16 are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t((v >> 8) & 0xFF));
}

// Header, screen descriptor with the 2-entry black table, and the loop extension.
void append_head(std::vector<uint8_t>& out, uint32_t width, uint32_t height) {
  // After the size: 0x80 sets a global table of 2 entries (size bits 0), then background index 0
  // and aspect 0, the table's 6 zero bytes, then the application extension whose loop count 0
  // means forever; 38 bytes in all.
  const uint8_t head[] = {'G', 'I', 'F', '8', '9', 'a', uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                          uint8_t(height >> 8), 0x80, 0, 0, 0, 0, 0, 0, 0, 0,
                          0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0, 0, 0};
  for (uint8_t b : head) out.push_back(b);
}

// Graphic control, image descriptor, local palette and the image data of one frame.
std::vector<uint8_t> encode_frame(const GifInputFrame& frame, uint16_t delay) {
  const std::vector<uint8_t>& rgba = *frame.rgba;
  const size_t pixels = rgba.size() / 4;
  if (pixels != size_t(frame.width) * frame.height)
    throw std::runtime_error("Too many or too little pixels for the given width and height to create a GIF Frame");
  // The palette is trained on this frame's pixels alone, so frames never share colours.
  const NeuQuant quant(std::span<const uint8_t>(rgba.data(), pixels * 4), kSampleFactor);
  std::vector<uint8_t> indices(pixels);
  uint32_t last = 0;
  uint8_t last_index = 0;
  bool have_last = false;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = rgba.data() + i * 4;
    uint32_t colour;
    std::memcpy(&colour, p, 4);
    // Screen content repeats colours along a row; the search runs once per run.
    if (!have_last || colour != last) {
      last_index = quant.index_of(p[0], p[1], p[2], p[3]);
      last = colour;
      have_last = true;
    }
    indices[i] = last_index;
  }
  const auto& palette = quant.palette();
  if (palette.size() > 256) throw std::runtime_error("Too many palette values to create a GIF Frame");

  std::vector<uint8_t> out;
  // Room for the 786 bytes of control, descriptor and palette, plus a guess of half a byte per
  // pixel of compressed data.
  out.reserve(800 + pixels / 2);
  // Graphic control extension with 4 data bytes; flags 0x04 select disposal "do not dispose", with
  // no transparency and no user input.
  const uint8_t control[] = {0x21, 0xF9, 0x04, 0x04};
  out.insert(out.end(), control, control + 4);
  put16(out, delay);
  out.push_back(0);  // transparent index, unused
  out.push_back(0);
  // Image descriptor at the top-left corner (left 0, top 0) with the frame's own size.
  out.push_back(0x2C);
  put16(out, 0);
  put16(out, 0);
  put16(out, frame.width);
  put16(out, frame.height);
  // 0x87: local colour table present, not interlaced, 2^(7+1) = 256 entries, matching the 768
  // palette bytes that follow.
  out.push_back(0x87);
  for (const auto& c : palette) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  // The code size comes from the largest index actually used, e.g. 2 for a frame that maps only to
  // indices 0..3.
  append_lzw_image_data(out, indices, min_code_size_for(indices));
  return out;
}

}  // namespace

uint16_t frame_delay_for(uint32_t fps) {
  // Integer division: fps 7 gives 14, fps 250 gives 0, which is raised to 1, and fps 0 is treated
  // as 1 and gives 100.
  const uint32_t delay = 100 / std::max<uint32_t>(fps, 1);
  return uint16_t(std::max<uint32_t>(delay, 1));
}

std::vector<uint8_t> encode_gif_bytes(const std::vector<GifInputFrame>& frames, uint32_t fps, unsigned threads) {
  std::vector<uint8_t> out;
  if (frames.empty()) return out;
  // The logical screen takes the first frame's size even when later frames are larger or smaller.
  append_head(out, frames[0].width, frames[0].height);
  const uint16_t delay = frame_delay_for(fps);

  // Frames are independent: helpers take them in turn, the parts are joined in order.
  std::vector<std::vector<uint8_t>> parts(frames.size());
  std::vector<std::exception_ptr> faults(frames.size());
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Never more threads than frames, so no helper is started without work; frames is non-empty
  // here.
  threads = std::min<unsigned>(threads, unsigned(frames.size()));
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic counter hands each index to exactly one thread, so every parts and faults entry
    // has a single writer and needs no lock.
    for (size_t i; (i = next.fetch_add(1)) < frames.size();) {
      try {
        parts[i] = encode_frame(frames[i], delay);
      } catch (...) {
        faults[i] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  // All threads are joined before any fault is rethrown, so no helper still touches parts or
  // faults afterwards.
  for (auto& h : helpers) h.join();
  for (size_t i = 0; i < frames.size(); ++i) {
    // Faults surface in frame order: the lowest failing frame's exception is rethrown, whichever
    // thread hit it.
    if (faults[i]) std::rethrow_exception(faults[i]);
    out.insert(out.end(), parts[i].begin(), parts[i].end());
    // Frees each part once it is copied, so peak memory is the output plus the parts not yet
    // appended.
    parts[i] = {};
  }
  out.push_back(0x3B);
  return out;
}

Result<std::vector<uint8_t>> encode_gif(const std::vector<GifInputFrame>& frames, uint32_t fps, unsigned threads) {
  // Checked here because encode_gif_bytes would just return an empty vector.
  if (frames.empty()) return Err_text("No frames captured");
  try {
    return encode_gif_bytes(frames, fps, threads);
  } catch (const std::exception& e) {
    return Err_text(std::string("GIF encoding panic: ") + e.what());
  } catch (...) {
    return Err_text("GIF encoding panic: Unknown encoding panic");
  }
}

}  // namespace qv::image::gif

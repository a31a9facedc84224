/*
 * Tests for the GIF encoder and the LZW compressor. Frames are built in memory and encoded. The
 * result is either walked byte by byte against the expected layout, or decoded with giflib and
 * compared with the source pixels, indices, delays and sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "image/gif/gif_encode.h"
#include "image/gif/lzw.h"
#include "image/gif/tests/gif_decode.h"

namespace qv::image::gif {
namespace {

using testing::decode_with_giflib;

struct Frame {
  std::vector<uint8_t> rgba;
  uint32_t width = 0, height = 0;
  GifInputFrame input() const { return {&rgba, width, height}; }
};

// Opaque frame of one colour, alpha 255 everywhere.
Frame flat(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  Frame f{{}, w, h};
  for (size_t i = 0; i < size_t(w) * h; ++i) f.rgba.insert(f.rgba.end(), {r, g, b, 255});
  return f;
}

// Smooth gradients with some noise, like a photograph's content.
Frame photo_like(uint32_t w, uint32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-6, 6);
  Frame f{{}, w, h};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      auto ch = [&](double v) { return uint8_t(std::clamp(int(v) + noise(rng), 0, 255)); };
      // Red rises across the row, green follows a sine down the rows and blue follows the
      // diagonal, each with ±6 of noise; the seed is fixed, so the frame repeats exactly.
      f.rgba.insert(f.rgba.end(), {ch(255.0 * x / w), ch(128 + 100 * std::sin(y * 0.05)), ch(255.0 * (x + y) / (w + h)), 255});
    }
  return f;
}

std::vector<GifInputFrame> inputs(const std::vector<Frame>& frames) {
  std::vector<GifInputFrame> v;
  for (const auto& f : frames) v.push_back(f.input());
  return v;
}

// Peak signal-to-noise ratio in dB over r, g and b only; identical images score 99 instead of
// infinity.
double psnr(const Frame& source, const std::vector<uint8_t>& rgb) {
  double se = 0;
  const size_t n = size_t(source.width) * source.height;
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) {
      const double d = double(source.rgba[i * 4 + c]) - rgb[i * 3 + c];
      se += d * d;
    }
  const double mse = se / double(n * 3);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

TEST(GifEncode, DelayFollowsTheFrameRate) {
  // e.g. 7 fps: 100 / 7 = 14; 17 fps: 5; 250 fps: 0, raised to 1; 0 fps counts as 1.
  const std::pair<uint32_t, uint16_t> cases[] = {{0, 100}, {1, 100}, {3, 33}, {7, 14}, {10, 10},
                                                 {17, 5},  {20, 5},  {100, 1}, {250, 1}};
  for (auto [fps, delay] : cases) EXPECT_EQ(frame_delay_for(fps), delay) << fps;
}

TEST(GifEncode, LayoutBlockByBlock) {
  const std::vector<Frame> frames{flat(5, 3, 200, 10, 10), flat(2, 4, 10, 200, 10)};
  // fps 7 gives the delay 14 checked in every control block below.
  auto gif = encode_gif_bytes(inputs(frames), 7);
  ASSERT_GT(gif.size(), 13u);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
  // The screen takes the first frame's 5×3.
  EXPECT_EQ(le16(gif, 6), 5);
  EXPECT_EQ(le16(gif, 8), 3);
  EXPECT_EQ(gif[10], 0x80);
  EXPECT_EQ(gif[11], 0);
  EXPECT_EQ(gif[12], 0);
  // Bytes 13..18 are the two black entries of the global table.
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 13, gif.begin() + 19), std::vector<uint8_t>(6, 0));
  const std::vector<uint8_t> loop{0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 19, gif.begin() + 38), loop);
  size_t at = 38;
  for (const auto& f : frames) {
    // Control block: introducer, label, 4 data bytes, flags 0x04 (do not dispose), delay 14
    // little-endian, transparent index 0, terminator.
    const std::vector<uint8_t> control{0x21, 0xF9, 0x04, 0x04, 14, 0, 0, 0};
    ASSERT_EQ(std::vector<uint8_t>(gif.begin() + at, gif.begin() + at + 8), control);
    at += 8;
    ASSERT_EQ(gif[at], 0x2C);
    EXPECT_EQ(le16(gif, at + 1), 0);
    EXPECT_EQ(le16(gif, at + 3), 0);
    EXPECT_EQ(le16(gif, at + 5), f.width);
    EXPECT_EQ(le16(gif, at + 7), f.height);
    EXPECT_EQ(gif[at + 9], 0x87);
    // Skips the 10-byte descriptor and the 768-byte local table to reach the minimum code size
    // byte.
    at += 10 + 768;
    const int mcs = gif[at++];
    EXPECT_GE(mcs, 2);
    EXPECT_LE(mcs, 8);
    // Walks the data sub-blocks by their length bytes up to the zero-length terminator.
    while (gif[at] != 0) {
      EXPECT_LE(gif[at], 255);
      at += 1 + gif[at];
      ASSERT_LT(at, gif.size());
    }
    ++at;
  }
  // After the last frame only the trailer byte 0x3B remains.
  EXPECT_EQ(at + 1, gif.size());
  EXPECT_EQ(gif[at], 0x3B);
}

TEST(GifEncode, GiflibReadsFramesBackInOrder) {
  std::vector<Frame> frames{flat(40, 30, 255, 0, 0), flat(40, 30, 0, 255, 0), flat(40, 30, 0, 0, 255),
                            flat(40, 30, 255, 255, 255), photo_like(160, 120, 3)};
  // The photo frame is 160×120 while the screen keeps the first frame's 40×30.
  auto decoded = decode_with_giflib(encode_gif_bytes(inputs(frames), 10));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 40);
  EXPECT_EQ(decoded->height, 30);
  // loop_count 0: the NETSCAPE extension asks for endless looping.
  EXPECT_EQ(decoded->loop_count, 0);
  ASSERT_EQ(decoded->frames.size(), frames.size());
  for (size_t i = 0; i < 4; ++i) {
    const auto& d = decoded->frames[i];
    EXPECT_EQ(d.delay, 10);
    EXPECT_EQ(d.disposal, DISPOSE_DO_NOT);
    // A flat frame must come back within 2 levels per channel, even though its colour comes from a
    // trained palette.
    for (size_t p = 0; p < d.rgb.size(); ++p)
      ASSERT_NEAR(int(d.rgb[p]), int(frames[i].rgba[(p / 3) * 4 + p % 3]), 2) << "frame " << i << " byte " << p;
  }
  const auto& photo = decoded->frames[4];
  EXPECT_EQ(photo.width, 160);
  EXPECT_EQ(photo.height, 120);
  // The patch's own noise is ±6 levels; 256 colours keep it above 27 dB.
  EXPECT_GT(psnr(frames[4], photo.rgb), 27.0);
}

TEST(GifEncode, OneFrameAndMixedSizes) {
  // fps 20: 100 / 20 = 5 hundredths.
  auto single = decode_with_giflib(encode_gif_bytes(inputs({flat(3, 3, 9, 9, 9)}), 20));
  ASSERT_TRUE(single);
  EXPECT_EQ(single->frames.size(), 1u);
  EXPECT_EQ(single->loop_count, 0);
  EXPECT_EQ(single->frames[0].delay, 5);

  auto mixed = decode_with_giflib(encode_gif_bytes(inputs({flat(10, 6, 1, 2, 3), flat(20, 3, 4, 5, 6)}), 10));
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->width, 10);
  EXPECT_EQ(mixed->height, 6);
  ASSERT_EQ(mixed->frames.size(), 2u);
  // The wider second frame still sits at the top-left corner with its own 20×3, beyond the 10×6
  // screen.
  EXPECT_EQ(mixed->frames[1].left, 0);
  EXPECT_EQ(mixed->frames[1].top, 0);
  EXPECT_EQ(mixed->frames[1].width, 20);
  EXPECT_EQ(mixed->frames[1].height, 3);
}

TEST(GifEncode, FailuresAreTexts) {
  EXPECT_EQ(encode_gif({}, 10).error(), "No frames captured");
  Frame short_frame = flat(4, 4, 1, 1, 1);
  // Drops one pixel, so the second frame has 15 pixels for a 4×4 size and the count check throws.
  short_frame.rgba.resize(short_frame.rgba.size() - 4);
  auto r = encode_gif(inputs({flat(4, 4, 0, 0, 0), short_frame}), 10);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "GIF encoding panic: Too many or too little pixels for the given width and height to create a GIF Frame");
}

TEST(GifEncode, HelperThreadsWriteTheSameBytes) {
  std::vector<Frame> frames;
  for (uint32_t i = 0; i < 6; ++i) frames.push_back(photo_like(120 + i * 7, 90, i));
  // 1 thread against 4 threads, on frames of different widths: the bytes must match exactly.
  EXPECT_EQ(encode_gif_bytes(inputs(frames), 10, 1), encode_gif_bytes(inputs(frames), 10, 4));
}

// The compressor alone, on index streams that reach the 12-bit codes and the
// table clears (noise) and that grow long strings (runs), read by giflib.
TEST(GifLzw, GiflibDecodesTheIndicesExactly) {
  std::mt19937 rng(7);
  struct Case {
    int colours;
    bool runs;
  };
  for (Case c : {Case{256, false}, Case{4, false}, Case{3, true}, Case{256, true}}) {
    // 60,000 indices: with 256 noisy colours the codes reach 12 bits and the table clears many
    // times.
    const int w = 300, h = 200;
    std::vector<uint8_t> idx(size_t(w) * h);
    for (size_t i = 0; i < idx.size(); ++i)
      idx[i] = c.runs ? uint8_t((i / 97) % c.colours) : uint8_t(rng() % c.colours);
    // A minimal GIF around the compressor: a head with the 2-entry black global table and no loop
    // extension, then a 300×200 descriptor with a 256-entry grey local table.
    std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0};
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), 0, 0x87});
    for (int i = 0; i < 256; ++i) gif.insert(gif.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    // Code size 8 for the 256-colour cases, and 2 for 4 or 3 colours (largest index 3 or 2).
    append_lzw_image_data(gif, idx, min_code_size_for(idx));
    gif.push_back(0x3B);
    auto decoded = decode_with_giflib(gif);
    ASSERT_TRUE(decoded) << c.colours;
    ASSERT_EQ(decoded->frames.size(), 1u);
    EXPECT_EQ(decoded->frames[0].indices, idx) << c.colours << (c.runs ? " runs" : " noise");
  }
}

TEST(GifLzw, MinimumCodeSizeFromTheLargestIndex) {
  const std::pair<std::vector<uint8_t>, int> cases[] = {
      {{0}, 2}, {{3}, 2}, {{4}, 3}, {{1, 7}, 3}, {{8}, 4}, {{127}, 7}, {{128}, 8}, {{255}, 8}};
  for (const auto& [idx, bits] : cases) EXPECT_EQ(min_code_size_for(idx), bits);
}

}  // namespace
}  // namespace qv::image::gif

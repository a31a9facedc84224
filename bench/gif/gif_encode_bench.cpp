// 150 frames of 960 × 540 (a scrolled document, a moving gradient, a
// photo-like patch) encoded by our GIF encoder and by ffmpeg: (a) with the
// same structure as ours (a palette per frame, no dithering, no frame
// differencing), (b) with ffmpeg's defaults (one palette, dithering, frame
// differencing) for comparison. Every GIF is decoded by giflib and compared
// with the source frames.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "image/gif/gif_encode.h"
#include "image/gif/tests/gif_decode.h"

namespace {

using namespace qv::image::gif;
// 150 frames at 10 fps make 15 seconds of animation.
constexpr uint32_t kW = 960, kH = 540, kFrames = 150, kFps = 10;

std::vector<std::vector<uint8_t>> make_frames() {
  std::mt19937 rng(5);
  // The document: lines of "text" on white, scrolled 6 rows a frame.
  const uint32_t doc_rows = kH + kFrames * 6;
  std::vector<uint8_t> doc(size_t(kW) * doc_rows * 3, 255);
  // Text lines sit every 18 rows, each filling rows 4 to 11 of its slot. Across columns 40 to 599,
  // every fifth 7-column group stays white, shifted by the line number. Channels get 30, 50 and
  // 70.
  for (uint32_t line = 0; line * 18 + 12 < doc_rows; ++line)
    for (uint32_t x = 40; x < 600; ++x)
      if ((x / 7 + line) % 5 != 0)
        for (uint32_t y = line * 18 + 4; y < line * 18 + 12; ++y)
          for (int c = 0; c < 3; ++c) doc[(size_t(y) * kW + x) * 3 + c] = uint8_t(30 + 20 * c);
  // A 320×240 RGB patch of sine and cosine waves plus Gaussian noise (sigma 8), clamped to 0–255.
  std::vector<uint8_t> photo(320 * 240 * 3);
  for (uint32_t y = 0; y < 240; ++y)
    for (uint32_t x = 0; x < 320; ++x) {
      std::normal_distribution<double> n(0, 8);
      photo[(y * 320 + x) * 3 + 0] = uint8_t(std::clamp(120 + 80 * std::sin(x * 0.03) + n(rng), 0.0, 255.0));
      photo[(y * 320 + x) * 3 + 1] = uint8_t(std::clamp(100 + 60 * std::cos(y * 0.04) + n(rng), 0.0, 255.0));
      photo[(y * 320 + x) * 3 + 2] = uint8_t(std::clamp(90 + 50 * std::sin((x + y) * 0.02) + n(rng), 0.0, 255.0));
    }
  std::vector<std::vector<uint8_t>> frames;
  for (uint32_t f = 0; f < kFrames; ++f) {
    std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) {
        uint8_t* p = &rgba[(size_t(y) * kW + x) * 4];
        // Each frame has three regions. The left 620 columns show the scrolled document, the top
        // right a moving diagonal gradient, and the bottom right the patch panning one column per
        // frame.
        if (x < 620) {
          const uint8_t* d = &doc[(size_t(y + f * 6) * kW + x) * 3];
          p[0] = d[0], p[1] = d[1], p[2] = d[2];
        } else if (y < 270) {
          // The gradient repeats every 340 pixels along x + y and moves 8 per frame. Red and green
          // stay within 0–254, and blue cycles with f % 64.
          const uint32_t t = (x + y + f * 8) % 340;
          p[0] = uint8_t(t * 3 / 4), p[1] = uint8_t(255 - t * 3 / 4), p[2] = uint8_t(128 + (f % 64));
        } else {
          // Both coordinates wrap: x - 620 runs to 339 and wraps at 320; y - 270 runs to 269 and
          // wraps at 240.
          const uint32_t px = (x - 620 + f) % 320, py = (y - 270) % 240;
          const uint8_t* s = &photo[(py * 320 + px) * 3];
          p[0] = s[0], p[1] = s[1], p[2] = s[2];
        }
        p[3] = 255;
      }
    frames.push_back(std::move(rgba));
  }
  return frames;
}

// PSNR over all frames, with the decoder's frames composed on a canvas as a
// viewer shows them (ffmpeg's defaults draw only what changed).
double psnr(const std::vector<std::vector<uint8_t>>& src, const std::vector<uint8_t>& gif) {
  // Returns -1 when giflib cannot decode the GIF or it has a different number of frames than the
  // source.
  auto decoded = testing::decode_with_giflib(gif);
  if (!decoded || decoded->frames.size() != src.size()) return -1;
  // The canvas starts black and persists across frames. Each frame draws at its offset, and pixels
  // with the transparent index keep what earlier frames left.
  std::vector<uint8_t> canvas(size_t(kW) * kH * 3, 0);
  double se = 0;
  for (size_t i = 0; i < src.size(); ++i) {
    const auto& f = decoded->frames[i];
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const size_t at = size_t(y) * f.width + x;
        const int tx = x + f.left, ty = y + f.top;
        // Pixels a frame places beyond the screen are skipped.
        if (tx >= int(kW) || ty >= int(kH)) continue;
        if (f.transparent >= 0 && f.indices[at] == f.transparent) continue;
        for (int c = 0; c < 3; ++c) canvas[(size_t(ty) * kW + tx) * 3 + c] = f.rgb[at * 3 + c];
      }
    for (size_t p = 0; p < size_t(kW) * kH; ++p)
      for (int c = 0; c < 3; ++c) {
        // Compares RGB only; the source's alpha byte at offset 3 is never read.
        const double d = double(src[i][p * 4 + c]) - canvas[p * 3 + c];
        se += d * d;
      }
  }
  const double mse = se / (double(src.size()) * kW * kH * 3);
  // PSNR = 10 log10(255² / MSE); an MSE of 6.5 gives 10 log10(10003.8), about 40.0 dB.
  return 10 * std::log10(255.0 * 255.0 / mse);
}

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Reads the whole file; a missing file yields no bytes.
  return {std::istreambuf_iterator<char>(in), {}};
}

// One line of the table: time per frame, GIF size and PSNR.
struct Row {
  std::string name;
  double ms_per_frame;
  size_t bytes;
  double psnr;
};

std::optional<Row> run_ffmpeg(const std::string& name, const std::filesystem::path& raw, const std::string& filters,
                              const std::string& extra, const std::vector<std::vector<uint8_t>>& src) {
  // The process id keeps concurrent runs from sharing the output file.
  const auto out = std::filesystem::temp_directory_path() / ("qv-gif-bench-" + std::to_string(::getpid()) + ".gif");
  // ffmpeg reads the raw file as RGBA video at the fixed size and rate; -loop 0 makes the GIF
  // repeat forever.
  const std::string cmd = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(kW) + "x" +
                          std::to_string(kH) + " -r " + std::to_string(kFps) + " -i '" + raw.string() + "' -vf '" +
                          filters + "' " + extra + " -loop 0 '" + out.string() + "'";
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  // The time includes starting ffmpeg and reading the raw file, divided over all frames below.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  auto gif = read_file(out);
  std::filesystem::remove(out);
  return Row{name, ms / kFrames, gif.size(), psnr(src, gif)};
}

}  // namespace

int main() {
  const auto frames = make_frames();
  std::vector<GifInputFrame> inputs;
  // Each input points into frames, which must outlive the encode calls.
  for (const auto& f : frames) inputs.push_back({&f, kW, kH});
  std::vector<Row> rows;
  // The labels call 0 all cores and 1 one thread; each encode is timed once.
  for (unsigned threads : {0u, 1u}) {
    const auto t0 = std::chrono::steady_clock::now();
    auto gif = encode_gif_bytes(inputs, kFps, threads);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    rows.push_back({threads == 0 ? "ours, all cores" : "ours, one thread", ms / kFrames, gif.size(), psnr(frames, gif)});
  }
  // The raw file concatenates every frame's RGBA: 960 * 540 * 4 = 2,073,600 bytes a frame,
  // 311,040,000 bytes for 150.
  const auto raw = std::filesystem::temp_directory_path() / ("qv-gif-bench-" + std::to_string(::getpid()) + ".rgba");
  {
    std::ofstream out(raw, std::ios::binary);
    for (const auto& f : frames) out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  }
  // stats_mode=single and new=1 give a palette per frame, and dither=none turns off dithering.
  // -offsetting-transdiff stops ffmpeg from cropping frames to what changed and from marking
  // unchanged pixels transparent.
  auto a = run_ffmpeg("ffmpeg (a) same structure", raw,
                      "split[s0][s1];[s0]palettegen=stats_mode=single[p];[s1][p]paletteuse=new=1:dither=none",
                      "-gifflags -offsetting-transdiff", frames);
  auto b = run_ffmpeg("ffmpeg (b) defaults", raw, "split[s0][s1];[s0]palettegen[p];[s1][p]paletteuse", "", frames);
  std::filesystem::remove(raw);
  int status = 0;
  // A missing ffmpeg row makes the exit status 1.
  for (auto* r : {&a, &b}) {
    if (*r) rows.push_back(**r);
    else status = 1;
  }
  std::printf("%u frames of %ux%u, %u cores\n", kFrames, kW, kH, std::thread::hardware_concurrency());
  std::printf("%-28s %12s %12s %10s\n", "encoder", "ms/frame", "bytes", "PSNR dB");
  for (const auto& r : rows) std::printf("%-28s %12.2f %12zu %10.2f\n", r.name.c_str(), r.ms_per_frame, r.bytes, r.psnr);
  if (status) std::printf("ffmpeg failed or is missing: its rows are absent\n");
  return status;
}

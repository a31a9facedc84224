// Stitching a scrolled document: 1920 × 1080 frames of a synthetic page
// (text-like rows, pictures, white margins) scrolled by 50, 200 and 500
// rows. Prints the median time per frame for matching plus assembly (the
// stitch worker's work before the PNG), the PNG encode of the result, and
// the capture loop's per-cycle work (hash and duplicate test, without the
// screen grab). Match + assembly is also given in CPU time of the thread,
// which a busy machine inflates less than the wall clock.
//
// Usage: scroll_stitch_bench [runs]   (default 7; QV_BENCH_SAMPLES also works)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "recording/scroll_frame_compare.h"
#include "recording/scroll_stitch.h"

namespace {

using namespace qv::recording;
using Ms = std::chrono::duration<double, std::milli>;

constexpr uint32_t kWidth = 1920, kHeight = 1080, kFrames = 12;

// A long page: paragraphs of dark "words" on white, with a picture now and then.
std::vector<uint8_t> make_page(uint32_t rows) {
  std::vector<uint8_t> px(size_t(kWidth) * rows * 4, 255);
  std::mt19937 rng(7);
  auto put = [&](uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = px.data() + (size_t(y) * kWidth + x) * 4;
    p[0] = r, p[1] = g, p[2] = b;
  };
  for (uint32_t y = 40; y + 24 < rows;) {
    if (rng() % 9 == 0) {  // a picture block
      uint32_t h = 120 + rng() % 200, x0 = 240 + rng() % 400, w = 600 + rng() % 500;
      for (uint32_t yy = y; yy < std::min(rows, y + h); ++yy)
        for (uint32_t x = x0; x < std::min(kWidth - 200, x0 + w); ++x) {
          uint32_t v = rng();
          put(x, yy, uint8_t(80 + (x * 3 + yy) % 120 + (v & 15)), uint8_t(60 + (yy * 2) % 150), uint8_t(v >> 8));
        }
      y += h + 30;
      continue;
    }
    for (uint32_t x = 200; x < kWidth - 200;) {  // a line of words
      uint32_t word = 20 + rng() % 90;
      for (uint32_t yy = y; yy < y + 14; ++yy)
        for (uint32_t xx = x; xx < std::min(kWidth - 200, x + word); ++xx)
          if ((rng() & 3) != 0) put(xx, yy, 30, 30, 40);
      x += word + 12;
    }
    y += 26;
  }
  return px;
}

ScrollFrame frame_at(const std::vector<uint8_t>& page, uint32_t top) {
  ScrollFrame f;
  f.width = kWidth;
  f.height = kHeight;
  auto from = page.begin() + ptrdiff_t(size_t(top) * kWidth * 4);
  f.rgba.assign(from, from + ptrdiff_t(size_t(kWidth) * kHeight * 4));
  return f;
}

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  if (const char* env = std::getenv("QV_BENCH_SAMPLES")) runs = std::max(1, std::atoi(env));
  if (argc > 1) runs = std::max(1, std::atoi(argv[1]));

  std::printf("scroll stitching, %ux%u frames, %u frames per capture, median of %d runs\n", kWidth, kHeight, kFrames,
              runs);
  std::printf("%6s  %22s  %10s  %16s  %14s  %18s\n", "step", "match+assembly ms/frame", "(CPU ms)", "PNG encode ms",
              "PNG MB", "loop cycle ms");
  bool within = true;
  for (uint32_t step : {50u, 200u, 500u}) {
    const auto page = make_page(kHeight + step * (kFrames - 1));
    std::vector<ScrollFrame> frames;
    for (uint32_t k = 0; k < kFrames; ++k) frames.push_back(frame_at(page, k * step));
    std::vector<FrameView> views;
    for (const auto& f : frames) views.push_back({f.rgba.data(), f.width, f.height});

    std::vector<double> per_frame, per_frame_cpu, encode, cycle;
    size_t png_bytes = 0;
    uint32_t out_rows = 0;
    for (int r = 0; r < runs; ++r) {
      const double cpu0 = thread_cpu_ms();
      auto t0 = std::chrono::steady_clock::now();
      auto segments = plan_segments(views, kHeight);
      auto stitched = assemble_segments(views, segments, kWidth);
      auto t1 = std::chrono::steady_clock::now();
      per_frame_cpu.push_back((thread_cpu_ms() - cpu0) / (kFrames - 1));
      auto png = encode_stitched_png(stitched.image);
      auto t2 = std::chrono::steady_clock::now();
      per_frame.push_back(Ms(t1 - t0).count() / (kFrames - 1));
      encode.push_back(Ms(t2 - t1).count());
      png_bytes = png.ok() ? png->size() : 0;
      out_rows = uint32_t(stitched.image.rows.size());

      // The loop's own work for each new frame: hash, then the duplicate test.
      auto c0 = std::chrono::steady_clock::now();
      uint64_t last_hash = 0;
      for (uint32_t k = 1; k < kFrames; ++k) {
        ScrollFrame& f = frames[k];
        f.bottom_hash = bottom_strip_hash(f);
        (void)is_duplicate_frame(&frames[k - 1], last_hash, k, f);
        last_hash = f.bottom_hash;
      }
      cycle.push_back(Ms(std::chrono::steady_clock::now() - c0).count() / (kFrames - 1));
    }
    const uint32_t expected = kHeight + step * (kFrames - 1);
    if (out_rows != expected) std::printf("  step %u: %u rows stitched, %u expected\n", step, out_rows, expected);
    const double m = median(per_frame);
    within = within && m <= 10.0;
    std::printf("%6u  %22.2f  %10.2f  %16.1f  %14.1f  %18.3f\n", step, m, median(per_frame_cpu), median(encode),
                png_bytes / 1e6, median(cycle));
  }
  std::printf("target: match + assembly at most 10 ms per frame (median): %s\n", within ? "met" : "NOT met");
  return 0;
}

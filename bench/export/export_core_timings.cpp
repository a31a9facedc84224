// Median times of the core's part of an export of a 3840x2160 capture (and of
// the same at pixel ratio 2): convert_to_webp at quality 90 from the PNG the
// page hands over, and save_file of the encoded bytes; in the same run
// `cwebp -q 90` and `convert -quality 90` (PNG, JPEG) on the same PNG, and the
// ratios. export_bench prints these beside the page's half.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "editor_outputs/save_file.h"
#include "editor_outputs/webp_convert.h"
#include "image/base64.h"
#include "image/png.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

// An even count gives the upper middle sample.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Calls f runs times and returns the median wall time in milliseconds; f's own result is ignored.
template <class F>
double time_ms(F&& f, int runs) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    f();
    samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return median(samples);
}

// A beautified capture: a gradient frame around a desktop-like picture.
image::RgbaImage canvas(uint32_t w, uint32_t h) {
  image::RgbaImage img(w, h);
  std::mt19937 rng(11);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = img.row(y);
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = row + x * 4;
      // The outer tenth on every side is the gradient frame; the inside is the desktop-like
      // picture.
      bool inner = x > w / 10 && x < w - w / 10 && y > h / 10 && y < h - h / 10;
      if (!inner) {
        p[0] = uint8_t(60 + 120 * x / w), p[1] = uint8_t(40 + 100 * y / h), p[2] = 200;
      } else if ((x / 64 + y / 48) % 5 == 0) {
        p[0] = uint8_t(rng()), p[1] = uint8_t(rng()), p[2] = uint8_t(rng());
      } else {
        // Grey stripes 40 rows tall cycle through 230, 210 and 190; y = 85 falls in stripe 2,
        // giving 190.
        p[0] = p[1] = p[2] = uint8_t(230 - (y / 40 % 3) * 20);
      }
      p[3] = 255;
    }
  }
  return img;
}

int run_tool(const std::string& cmd) {
  int status = std::system(cmd.c_str());
  // Decodes the std::system status; a shell that did not exit normally counts as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void bench(uint32_t w, uint32_t h, const std::filesystem::path& dir, int runs) {
  auto img = canvas(w, h);
  auto png = *image::encode_png(img);
  const auto png_path = dir / "in.png";
  std::ofstream(png_path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  const std::string b64 = image::base64_encode(png);

  std::string webp64;
  // convert_to_webp takes the Base64 PNG and returns Base64 WebP, so this time includes PNG
  // decoding. webp64 keeps the last result.
  double convert_webp = time_ms([&] { webp64 = *editor_outputs::convert_to_webp(b64, 90); }, runs);
  // Encoding straight from the pixels leaves out the PNG decode, so the gap to the line above is
  // the decode cost.
  double encode_only = time_ms([&] { (void)editor_outputs::encode_webp(img.pixels.data(), w, h, 90); }, runs);
  // Decoded once, giving the bytes that save_file writes and whose size is printed.
  auto webp = *image::base64_decode(webp64);
  double write = time_ms([&] { (void)editor_outputs::save_file((dir / "out.webp").string(), webp); }, runs);

  const std::string in = png_path.string();
  auto tool = [&](const std::string& cmd) {
    return time_ms([&] {
      // A failing tool is reported, but its time still enters the median.
      if (run_tool(cmd) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    }, runs);
  };
  double cwebp = tool("cwebp -quiet -q 90 " + in + " -o " + (dir / "c.webp").string());
  double im_png = tool("convert " + in + " " + (dir / "c.png").string());
  double im_jpeg = tool("convert " + in + " -quality 90 " + (dir / "c.jpeg").string());
  // Sizes of the tools' last outputs in KiB.
  auto size_of = [&](const char* name) { return std::filesystem::file_size(dir / name) / 1024; };

  std::printf("%ux%u (PNG in %zu KiB)\n", w, h, png.size() / 1024);
  std::printf("  core convert_to_webp q90 (decode+encode) %8.1f ms  %6zu KiB\n", convert_webp, webp.size() / 1024);
  std::printf("  core WebP encode alone                  %8.1f ms\n", encode_only);
  std::printf("  cwebp -q 90 (same PNG)                  %8.1f ms  %6ju KiB   ratio core/cwebp %.2f\n", cwebp,
              uintmax_t(size_of("c.webp")), convert_webp / cwebp);
  std::printf("  save_file of the WebP                   %8.1f ms\n", write);
  std::printf("  convert PNG / JPEG q90 (same PNG)       %8.1f / %.1f ms\n", im_png, im_jpeg);
}

}  // namespace

int main() {
  // Three runs unless QV_BENCH_RUNS says otherwise.
  const int runs = std::getenv("QV_BENCH_RUNS") ? std::atoi(std::getenv("QV_BENCH_RUNS")) : 3;
  char tmpl[] = "/tmp/qv-export-bench-XXXXXX";
  // mkdtemp replaces the XXXXXX in tmpl with a unique suffix and creates the folder.
  std::filesystem::path dir = ::mkdtemp(tmpl);
  bench(3840, 2160, dir, runs);
  // 7680×4320 is the pixel-ratio-2 case; it gets half the runs, at least one.
  bench(7680, 4320, dir, std::max(1, runs / 2));
  std::filesystem::remove_all(dir);
  return 0;
}

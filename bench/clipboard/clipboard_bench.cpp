// Copy latency of a PNG through the helper child, from the call to the
// "ready" answer, for a 1920×1080 and a 3840×2160 screen-like image, split
// into the core's preparation (Base64 decode, checks, payload file), the wait
// for the child (start, decode, hand-over to the selection owner) and the
// rest; beside it `xclip -selection clipboard -t image/png -i` of the same
// file until a reader gets the bytes back. Needs $DISPLAY (run-all gives one).
//
// Usage: clipboard_bench [runs]   (default 10 runs each; medians are printed)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "clipboard/copy_operation.h"
#include "clipboard/helper_args.h"
#include "image/base64.h"
#include "image/png.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;
namespace cb = qv::clipboard;

qv::image::RgbaImage busy_image(uint32_t w, uint32_t h) {
  qv::image::RgbaImage img(w, h);
  std::mt19937 rng(7);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = img.row(y);
    for (uint32_t x = 0; x < w; ++x) {
      bool panel = (y / 40) % 6 == 0 || (x / 300) % 5 == 0;
      bool text = (y % 20 < 9) && (x % 9 < 6) && ((x / 90 + y / 20) % 3 != 0);
      uint8_t noise = uint8_t(rng() & 0x1F);
      row[4 * x] = panel ? 40 : uint8_t(x * 255 / w) ^ (text ? 0xFF : 0) ^ noise;
      row[4 * x + 1] = panel ? 44 : uint8_t(y * 255 / h);
      row[4 * x + 2] = panel ? 52 : uint8_t(0x80 + noise);
      row[4 * x + 3] = 255;
    }
  }
  return img;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string read_clipboard_png() {
  std::string out;
  FILE* p = ::popen("xclip -selection clipboard -t image/png -o 2>/dev/null", "r");
  if (!p) return out;
  char buf[65536];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

// xclip -i forks a background owner; the time runs until a reader gets the bytes.
double xclip_round(const std::string& file, const std::string& expected) {
  auto start = Clock::now();
  // Its background owner must not keep this program's output open.
  std::string cmd = "xclip -selection clipboard -t image/png -i " + file + " </dev/null >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return -1;
  for (int i = 0; i < 400; ++i) {
    if (read_clipboard_png() == expected) return Ms(Clock::now() - start).count();
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "clipboard_bench needs a display\n");
    return 1;
  }
  cb::ClipboardContext ctx;
  Clock::time_point spawn_start;
  ctx.services.spawn = [&](const cb::HelperLaunch& launch) -> qv::Result<cb::HelperChildPtr, cb::Category> {
    spawn_start = Clock::now();
    auto argv_ = cb::helper_command_line(QV_APP_BINARY, launch.operation_id, launch.png_path.string(),
                                         launch.identity, false);
    return cb::spawn_helper_process(QV_APP_BINARY, argv_, launch.operation_id, qv::system_clock());
  };
  cb::use_process_defaults(ctx.services);

  std::printf("%-10s %9s %9s %11s %9s %9s %12s\n", "size", "png KB", "total ms", "prepare ms", "child ms",
              "rest ms", "xclip -i ms");
  for (auto [w, h] : {std::pair{1920u, 1080u}, std::pair{3840u, 2160u}}) {
    auto png = qv::image::encode_png(busy_image(w, h));
    if (!png.ok()) return 1;
    const std::string b64 = qv::image::base64_encode(*png);
    const std::string bytes(png->begin(), png->end());
    const std::string file = "/tmp/clipboard_bench_" + std::to_string(::getpid()) + ".png";
    std::ofstream(file, std::ios::binary) << bytes;
    std::vector<double> total, prepare, child, rest, xclip;
    for (int i = 0; i < runs; ++i) {
      auto start = Clock::now();
      auto answer = cb::run_clipboard_copy_blocking(ctx, nullptr, b64, false, qv::Uuid::random());
      auto end = Clock::now();
      if (!answer.ok()) {
        std::fprintf(stderr, "copy failed: %s\n", std::string(cb::category_name(answer.error().category)).c_str());
        return 1;
      }
      if (i == 0 && read_clipboard_png() != bytes) {
        std::fprintf(stderr, "the clipboard does not hold the copied bytes\n");
        return 1;
      }
      const double t = Ms(end - start).count();
      const double p = Ms(spawn_start - start).count();
      total.push_back(t);
      prepare.push_back(p);
      child.push_back(double(answer->duration_ms));
      rest.push_back(t - p - double(answer->duration_ms));
      xclip.push_back(xclip_round(file, bytes));
    }
    std::remove(file.c_str());
    std::printf("%4ux%-5u %9zu %9.1f %11.1f %9.1f %9.1f %12.1f\n", w, h, png->size() / 1024, median(total),
                median(prepare), median(child), median(rest), median(xclip));
  }
  return 0;
}

// Full-screen capture to Base64 PNG, the way capture_fullscreen answers a
// page, against ImageMagick's `import -window root` and `scrot` writing PNG
// files of the same screen, all in one run on a private Xvfb per size. The
// screen shows a busy synthetic desktop (gradients, panels, text-like rows,
// photo-like noise) so the encoders get realistic work.
//
// Usage: capture_bench [runs]   (default 15 runs each; medians are printed)

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <ctime>
#include <fstream>

#include "image/base64.h"
#include "image/png.h"
#include "platform/x11/screen_x11.h"
#include "platform/x11/tests/test_display.h"
#include "screenshot/image_captures.h"

namespace {

using qv::platform::x11::testing::run_tool;
using qv::platform::x11::testing::TestDisplay;
using Ms = std::chrono::duration<double, std::milli>;

// Paints the busy desktop into the root window's background.
bool paint_desktop(const std::string& display, uint32_t width, uint32_t height) {
  // xcb_connect hands back a connection object even when it fails, so only the error check tells
  // whether the display was reached.
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c)) return false;
  // Only the first root screen of the setup is painted.
  xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  // One 32-bit word per pixel, row after row; the product is taken in size_t.
  std::vector<uint32_t> px(size_t(width) * height);
  // The fixed seed makes every run draw the same windows, text and noise, so timings from
  // different runs see the same picture.
  std::mt19937 rng(42);
  // The base gradient puts red rising with x, green rising with y and blue fixed at 0x60; at x =
  // 960 of 1920, red is 960 * 255 / 1920 = 127.
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      px[size_t(y) * width + x] = (x * 255 / width) << 16 | (y * 255 / height) << 8 | 0x60;
  // Clips each rectangle at the right and bottom edges with std::min, so windows reaching past the
  // screen are cut; colour gets absolute coordinates for every pixel.
  auto fill = [&](uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, auto colour) {
    for (uint32_t y = y0; y < std::min(height, y0 + h); ++y)
      for (uint32_t x = x0; x < std::min(width, x0 + w); ++x) px[size_t(y) * width + x] = colour(x, y);
  };
  // Windows with title bars and rows of "text"; one holds a photo-like area.
  for (int i = 0; i < 14; ++i) {
    // Each window spans at least a quarter and under seven twelfths of each side; for a width of
    // 1920, w is 480 plus up to 639.
    uint32_t w = width / 4 + rng() % (width / 3), h = height / 4 + rng() % (height / 3);
    // Keeping x0 below width - w/2 (and y0 likewise) leaves more than half of each window's width
    // and height on screen.
    uint32_t x0 = rng() % (width - w / 2), y0 = rng() % (height - h / 2);
    uint32_t bg = 0xf0f0f0 - (rng() % 0x202020);
    fill(x0, y0, w, h, [&](uint32_t, uint32_t) { return bg; });
    // A dark title bar, 28 rows tall, over the window's top.
    fill(x0, y0, w, 28, [&](uint32_t, uint32_t) { return 0x303848u; });
    // Text rows begin 40 rows below the window top, every 18 rows, and stop 10 rows above its
    // bottom. Glyph cells sit every 7 columns inside a 12-column margin, and four out of five are
    // drawn (rng() % 5 non-zero). Each 5×9 glyph mixes dark and background pixels by its absolute
    // coordinates.
    for (uint32_t row = y0 + 40; row + 10 < y0 + h; row += 18)
      for (uint32_t x = x0 + 12; x + 8 < x0 + w - 12; x += 7)
        if (rng() % 5) fill(x, row, 5, 9, [&](uint32_t gx, uint32_t gy) { return (gx * 7 + gy * 3) % 4 ? 0x202020u : bg; });
    // Windows 0, 5 and 10 get a noisy patch half the window's size at offset (20, 60); its
    // per-pixel draws advance the shared generator, which shifts the layout of later windows.
    if (i % 5 == 0)
      fill(x0 + 20, y0 + 60, w / 2, h / 2, [&](uint32_t x, uint32_t y) {
        // Five bits of noise, 0 to 31, added to both the red and green ramps.
        uint32_t n = rng() & 0x1f;
        return ((x * 3 + n) & 0xff) << 16 | ((y * 2 + n) & 0xff) << 8 | ((x + y) & 0xff);
      });
  }
  xcb_pixmap_t pixmap = xcb_generate_id(c);
  // X pixmap sizes are 16-bit, hence the casts.
  xcb_create_pixmap(c, s->root_depth, pixmap, s->root, uint16_t(width), uint16_t(height));
  xcb_gcontext_t gc = xcb_generate_id(c);
  // A GC with no values set, needed only as an argument of xcb_put_image.
  xcb_create_gc(c, gc, pixmap, 0, nullptr);
  // Row bands that fit in one request.
  uint32_t max_bytes = xcb_get_maximum_request_length(c) * 4 - 64;
  // The request limit is counted in 4-byte units. At 65535 units the limit is 262140 bytes; minus
  // 64 it is 262076, and a 1920-wide row takes 7680 bytes, so each band holds 34 rows. The
  // std::max keeps at least one row per request.
  uint32_t band = std::max(1u, max_bytes / (width * 4));
  for (uint32_t y = 0; y < height; y += band) {
    // The last band is shorter: 1080 rows in bands of 34 end with a band of 26 rows at y = 1054.
    uint32_t h = std::min(band, height - y);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(h), 0, int16_t(y), 0,
                  s->root_depth, h * width * 4, reinterpret_cast<const uint8_t*>(&px[size_t(y) * width]));
  }
  // Making the pixmap the root background and clearing the whole area (zero width and height mean
  // all of it) shows the picture right away. The pixmap id can then be freed, because the window
  // keeps the background.
  xcb_change_window_attributes(c, s->root, XCB_CW_BACK_PIXMAP, &pixmap);
  xcb_clear_area(c, 0, s->root, 0, 0, 0, 0);
  xcb_free_pixmap(c, pixmap);
  // A round trip: the reply comes only after the server has handled every earlier request, so the
  // painting is finished before the disconnect. The reply itself is not used.
  auto* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  free(r);
  // Keep the background after we disconnect.
  xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
  xcb_disconnect(c);
  return true;
}

// CPU time of the whole process in milliseconds, all threads included.
double cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Whether ImageMagick, a decoder of its own, reads the PNG back as exactly
// the frame's pixels.
std::string decoded_by_imagemagick(const std::vector<uint8_t>& png, const qv::image::RgbaImage& frame) {
  auto dir = std::filesystem::temp_directory_path();
  auto in = dir / "qv-bench-encoded.png", out = dir / "qv-bench-decoded.rgba";
  // The PNG goes to a fixed name in the temporary folder. convert then writes headerless 8-bit
  // RGBA, whose bytes compare one to one with frame.pixels.
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  std::string cmd = "convert '" + in.string() + "' -depth 8 'rgba:" + out.string() + "' 2>/dev/null";
  int rc = std::system(cmd.c_str());
  std::ifstream f(out, std::ios::binary);
  std::vector<uint8_t> px((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  // The decoded file was read before both files were removed; when convert fails, that read is
  // empty and only the status decides.
  if (rc != 0) return "convert failed";
  return px == frame.pixels ? "identical pixels" : "DIFFERENT pixels";
}

// Taken by value, so sorting leaves the caller's samples alone. An even count gives the upper
// middle sample (the third of four); no samples give 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The first failing call ends the series with -1, which the report prints as "unavailable" for the
// tools.
double time_runs(int runs, const std::function<bool()>& once) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    if (!once()) return -1;
    ms.push_back(Ms(std::chrono::steady_clock::now() - t0).count());
  }
  return median(ms);
}

// Order matters here. frame is captured once and reused by every encode timing, and the PNG loop
// leaves its last output in png for the Base64 timing and the ImageMagick check.
void bench_size(uint32_t width, uint32_t height, int runs) {
  auto display = TestDisplay::start_xvfb(width, height);
  if (!display.ok()) {
    std::printf("%ux%u: %s\n", width, height, display.error().c_str());
    return;
  }
  const std::string name = (*display)->name();
  if (!paint_desktop(name, width, height)) {
    std::printf("%ux%u: could not paint the desktop\n", width, height);
    return;
  }
  // The callbacks report no toolkit monitors, so captures rely on the explicit full-screen
  // rectangle.
  auto screen = qv::platform::make_x11_screen({name, [] { return std::vector<qv::platform::ToolkitMonitor>{}; },
                                               [] { return std::optional<qv::platform::ToolkitMonitor>{}; }});
  if (!screen.ok()) {
    std::printf("%ux%u: %s\n", width, height, screen.error().c_str());
    return;
  }
  qv::platform::ScreenService& s = **screen;
  size_t b64_size = 0;
  // Times the pixel read alone; each captured frame is thrown away.
  double grab = time_runs(runs, [&] { return s.capture({0, 0, width, height}).ok(); });
  double list = time_runs(runs, [&] { return s.monitors().ok(); });
  std::printf("  monitor list %.1f ms\n", list);
  auto frame = s.capture({0, 0, width, height});
  if (!frame.ok()) {
    std::printf("%ux%u: %s\n", width, height, frame.error().c_str());
    return;
  }
  double encode = time_runs(runs, [&] { return frame.ok() && qv::screenshot::encode_png_base64(*frame).ok(); });
  std::vector<uint8_t> png;
  double cpu_before = cpu_ms();
  double png_only = time_runs(runs, [&] {
    auto p = qv::image::encode_png(*frame);
    if (p.ok()) png = std::move(*p);
    return !png.empty();
  });
  // CPU time spent over all PNG runs divided by the run count. It can exceed the wall time when
  // the encoder uses several threads.
  double png_cpu = (cpu_ms() - cpu_before) / runs;
  double b64_only = time_runs(runs, [&] { return !qv::image::base64_encode(png).empty(); });
  double ours = time_runs(runs, [&] {
    auto b64 = qv::screenshot::capture_fullscreen_image(s);
    if (b64.ok()) b64_size = b64->size();
    return b64.ok();
  });
  auto dir = std::filesystem::temp_directory_path();
  std::string import_out = (dir / "qv-bench-import.png").string(), scrot_out = (dir / "qv-bench-scrot.png").string();
  // A tool that is missing or fails makes has_value() false, so its time becomes -1.
  double import_ms = time_runs(runs, [&] { return run_tool(name, {"import", "-window", "root", import_out}).has_value(); });
  double scrot_ms = time_runs(runs, [&] { return run_tool(name, {"scrot", "-o", scrot_out}).has_value(); });
  // A file the tool never wrote counts as 0 KB.
  auto size_of = [](const std::string& p) { return std::filesystem::exists(p) ? std::filesystem::file_size(p) : 0; };

  std::printf("\n%ux%u, median of %d runs\n", width, height, runs);
  std::printf("  %-44s %9.1f ms\n", "pixel read (MIT-SHM)", grab);
  std::printf("  %-44s %9.1f ms\n", "PNG + Base64 of a captured frame", encode);
  std::printf("  %-44s %9.1f ms  %8zu KB, CPU %.1f ms a run\n", "  of which PNG (Up filter, fastest level)", png_only,
              png.size() / 1024, png_cpu);
  std::printf("  %-44s %9.1f ms\n", "  of which Base64", b64_only);
  std::printf("  %-44s %s\n", "  PNG read back by ImageMagick", decoded_by_imagemagick(png, *frame).c_str());
  std::printf("  %-44s %9.1f ms  %8zu KB Base64\n", "quorvane: capture + PNG + Base64", ours, b64_size / 1024);
  if (import_ms >= 0)
    std::printf("  %-44s %9.1f ms  %8ju KB\n", "import -window root (PNG file)", import_ms,
                uintmax_t(size_of(import_out) / 1024));
  else
    std::printf("  %-44s unavailable\n", "import -window root");
  if (scrot_ms >= 0)
    std::printf("  %-44s %9.1f ms  %8ju KB\n", "scrot (PNG file)", scrot_ms, uintmax_t(size_of(scrot_out) / 1024));
  else
    std::printf("  %-44s unavailable\n", "scrot");
  // Takes the faster of the tools that ran. With import at 300 ms, scrot at 120 ms and ours at 60
  // ms, the printed ratio is 2.0x.
  double fastest = -1;
  for (double t : {import_ms, scrot_ms})
    if (t >= 0 && (fastest < 0 || t < fastest)) fastest = t;
  if (fastest > 0 && ours > 0) std::printf("  ratio: fastest tool / quorvane = %.1fx\n", fastest / ours);
  std::filesystem::remove(import_out);
  std::filesystem::remove(scrot_out);
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument reads as 0 and is raised to 1 run.
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  // Each size gets its own Xvfb, started and painted inside bench_size.
  bench_size(1920, 1080, runs);
  bench_size(3840, 2160, runs);
  return 0;
}
